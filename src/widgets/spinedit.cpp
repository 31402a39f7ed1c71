/*
 * A number field that StepButtons flank, two on each side; the buttons only report presses and
 * releases, and SpinEdit does the stepping. A press moves the focus to the field, steps once at
 * once and starts m_repeatTimer. The timer keeps stepping until a release, a hide or disabling
 * stops it. Every change of value goes through setValue, which clamps to the range and emits
 * valueChanged only when the number moves. The editor's keys pass through eventFilter: Ctrl with
 * the arrow or page keys steps, and typing or Backspace beeps.
 */
#include "widgets/spinedit.h"

#include "widgets/office2003.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace widgets {

namespace {

constexpr int stepButtonWidth = 16;
constexpr int frameWidth = 1;
// Room between the frame and the line of text, above and below.
constexpr int textMargin = 2;

int deltaOf(SpinEdit::Step step)
{
    switch (step) {
    case SpinEdit::Step::BackTen:
        return -10;
    case SpinEdit::Step::BackOne:
        return -1;
    case SpinEdit::Step::ForwardOne:
        return 1;
    case SpinEdit::Step::ForwardTen:
        return 10;
    }
    // Reached only by a value outside the four enumerators.
    return 0;
}

constexpr int arrowDepth = 4;

// A solid arrowhead, arrowDepth columns wide, whose one-pixel tip lies in
// column tipX; drawn column by column to stay crisp at this size.
void drawArrowHead(QPainter &painter, int tipX, int centreY, bool pointsRight,
                   const QColor &colour)
{
    // Column i is 2i+1 pixels tall and centred on centreY, so the columns from the tip are 1, 3, 5
    // and 7 pixels: a triangle 4 wide and 7 tall.
    for (int i = 0; i < arrowDepth; ++i) {
        const int x = pointsRight ? tipX - i : tipX + i;
        painter.fillRect(x, centreY - i, 1, 2 * i + 1, colour);
    }
}

} // namespace

// One of the four step buttons. It reports presses and releases of the left
// mouse button; the field does the stepping and the repeat.
class StepButton : public QWidget
{
    Q_OBJECT

public:
    StepButton(int delta, QWidget *parent)
        : QWidget(parent)
        , m_delta(delta)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

    int delta() const { return m_delta; }

signals:
    void pressed();
    void released();

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Other buttons are ignored so that the parent may handle them.
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        setDown(true);
        emit pressed();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release with no press of its own recorded is ignored, so it cannot stop a repeat it
        // did not start.
        if (event->button() != Qt::LeftButton || !m_down) {
            event->ignore();
            return;
        }
        setDown(false);
        emit released();
    }

    void hideEvent(QHideEvent *event) override
    {
        // A hidden button gets no release, so the repeat must stop here.
        if (m_down) {
            setDown(false);
            emit released();
        }
        QWidget::hideEvent(event);
    }

    void enterEvent(QEnterEvent *event) override
    {
        // Repaints for the Hot face, as underMouse has changed.
        update();
        QWidget::enterEvent(event);
    }

    void leaveEvent(QEvent *event) override
    {
        update();
        QWidget::leaveEvent(event);
    }

    void changeEvent(QEvent *event) override
    {
        // Repaints so that the face and arrows show the disabled colours.
        if (event->type() == QEvent::EnabledChange)
            update();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        using office2003::ButtonState;
        ButtonState state = ButtonState::Normal;
        if (!isEnabled())
            state = ButtonState::Disabled;
        else if (m_down)
            state = ButtonState::Pressed;
        else if (underMouse())
            state = ButtonState::Hot;

        QPainter painter(this);
        office2003::paintButtonFace(painter, rect(), state);

        const QColor arrow = isEnabled() ? QColor(Qt::black) : QColor(150, 150, 150);
        const bool pointsRight = m_delta > 0;
        const int centreX = width() / 2;
        const int centreY = (height() - 1) / 2;
        // One head for a unit step. In a 16 px button centreX is 8: a right tip at 9 and a left
        // tip at 6 both fill columns 6..9.
        if (std::abs(m_delta) == 1) {
            drawArrowHead(painter, pointsRight ? centreX + 1 : centreX - 2, centreY, pointsRight,
                          arrow);
        } else {
            // Two heads one behind the other, a pixel apart: the big step.
            constexpr int pitch = arrowDepth + 1;
            // In a 16 px button the right heads have tips at 11 and 6 and cover columns 3..11; the
            // left heads have tips at 4 and 9 and cover 4..12.
            const int lead = pointsRight ? centreX + 3 : centreX - 4;
            drawArrowHead(painter, lead, centreY, pointsRight, arrow);
            drawArrowHead(painter, pointsRight ? lead - pitch : lead + pitch, centreY, pointsRight,
                          arrow);
        }
    }

private:
    void setDown(bool down)
    {
        // The face depends on m_down, so it must repaint.
        m_down = down;
        update();
    }

    // The sign picks the direction; a magnitude of 1 draws one head, anything else draws two.
    const int m_delta;
    bool m_down = false;
};

// The number's editor. Being read-only it shows no caret, so while it has
// the keyboard focus it draws a dotted rectangle round the number instead.
class NumberEditor : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLineEdit::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        // Inset one pixel from the edge, with -2 keeping the 1 px pen inside the widget.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

SpinEdit::SpinEdit(QWidget *parent)
    : QWidget(parent)
    , m_editor(new NumberEditor(this))
    , m_repeatTimer(new QTimer(this))
{
    // The editor only shows and selects the number: typing is refused in
    // eventFilter, and read-only leaves Delete, cut, paste and the menu's
    // editing commands without effect.
    m_editor->setReadOnly(true);
    // No frame of its own; SpinEdit::paintEvent draws the frame around the whole field.
    m_editor->setFrame(false);
    m_editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Read-only shows the arrow, but the number can still be selected.
    m_editor->setCursor(Qt::IBeamCursor);
    m_editor->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    // Focusing the field focuses the editor, so the setFocus in the press handler lands in the
    // editor.
    setFocusProxy(m_editor);

    const Step steps[] = {Step::BackTen, Step::BackOne, Step::ForwardOne, Step::ForwardTen};
    for (Step step : steps) {
        auto *button = new StepButton(deltaOf(step), this);
        connect(button, &StepButton::pressed, this, [this, button] {
            // Step buttons take no focus, so a click moves the focus here and the wheel and keys
            // then act on this field.
            setFocus(Qt::MouseFocusReason);
            startRepeat(button->delta());
        });
        connect(button, &StepButton::released, this, &SpinEdit::stopRepeat);
        // Indexed by the enumerator's order, which stepButton relies on.
        m_stepButtons[static_cast<int>(step)] = button;
    }

    connect(m_repeatTimer, &QTimer::timeout, this, &SpinEdit::repeatStep);

    // Shows the starting value: setValue would return early, because the value has not changed.
    updateText();
    setFixedHeight(automaticHeight());
}

void SpinEdit::setMinimum(int minimum)
{
    // Raising the minimum past the maximum drags the maximum up: setMinimum(50) with a maximum of
    // 20 gives 50..50.
    setRange(minimum, std::max(minimum, m_maximum));
}

void SpinEdit::setMaximum(int maximum)
{
    // Lowering the maximum below the minimum pulls the minimum down with it.
    setRange(std::min(m_minimum, maximum), maximum);
}

void SpinEdit::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A reversed pair collapses to minimum..minimum; re-applying the current value clamps it into
    // the new range and signals if it moved.
    m_maximum = std::max(minimum, maximum);
    setValue(m_value);
}

void SpinEdit::setValue(int value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    updateText();
    emit valueChanged(m_value);
}

void SpinEdit::stepBy(int delta)
{
    // The sum is taken in 64 bits, so a large delta near the int limits cannot overflow before it
    // is clamped.
    const qint64 target = qint64(m_value) + delta;
    setValue(int(std::clamp<qint64>(target, m_minimum, m_maximum)));
}

QWidget *SpinEdit::stepButton(Step step) const
{
    return m_stepButtons[static_cast<int>(step)];
}

void SpinEdit::setBeepHook(BeepHook hook)
{
    m_beepHook = std::move(hook);
}

int SpinEdit::automaticHeight() const
{
    // One line of text, plus the frame and the margin above and below.
    return fontMetrics().height() + 2 * (frameWidth + textMargin);
}

QSize SpinEdit::sizeHint() const
{
    // Sized for the maximum's digits, e.g. "90" rather than "1", so the widest value fits.
    const int digits = fontMetrics().horizontalAdvance(QString::number(m_maximum));
    // QLineEdit keeps 2 px either side of its text.
    return QSize(digits + 4 + 4 * stepButtonWidth + 2 * frameWidth, automaticHeight());
}

QSize SpinEdit::minimumSizeHint() const
{
    // The editor may shrink to nothing, but all four buttons and the frame must fit.
    return QSize(4 * stepButtonWidth + 2 * frameWidth, automaticHeight());
}

bool SpinEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress)
        return handleEditorKey(static_cast<QKeyEvent *>(event));
    // The frame shows whether the keyboard is here.
    if (watched == m_editor
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

bool SpinEdit::handleEditorKey(QKeyEvent *event)
{
    // Returning true swallows the key; false lets the editor have it, which keeps selection,
    // copying and focus movement working.
    int delta = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        delta = 1;
        break;
    case Qt::Key_Down:
        delta = -1;
        break;
    case Qt::Key_PageUp:
        delta = 10;
        break;
    case Qt::Key_PageDown:
        delta = -10;
        break;
    case Qt::Key_Backspace:
        // Backspace yields a control character, not printable text, so the check below would let
        // it through.
        beep();
        return true;
    default:
        break;
    }
    if (delta != 0) {
        // Without Ctrl the keys are swallowed so nothing else acts on them.
        if (event->modifiers() & Qt::ControlModifier)
            stepBy(delta);
        return true;
    }

    const QString text = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl together with Alt is AltGr on some keyboards and still types.
    const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
                         && !(modifiers & Qt::AltModifier);
    // Printable text without a command modifier is refused; Ctrl+C and the like reach the editor
    // and copy the number.
    if (!text.isEmpty() && text.at(0).isPrint() && !command) {
        beep();
        return true;
    }
    return false;
}

void SpinEdit::wheelEvent(QWheelEvent *event)
{
    // Ignored, the wheel goes on to the parent, e.g. a scrolled view, instead of changing an
    // unfocused field.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    // Fine-grained wheels report fractions of a notch; step once per whole notch.
    constexpr int notch = QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder += event->angleDelta().y();
    // With 120 per notch, a touchpad sending 60, 60, 60 leaves a remainder of 60, then steps once
    // with 0 left, then holds 60. Division truncates toward zero, so turns the other way behave
    // the same.
    const int notches = m_wheelRemainder / notch;
    m_wheelRemainder -= notches * notch;
    if (notches != 0)
        stepBy(notches);
    event->accept();
}

void SpinEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    painter.setPen(m_editor->hasFocus() ? office2003::focusedEditorFrameColour()
                                        : office2003::editorFrameColour());
    // Shrunk by one so that the 1 px frame's right and bottom lines fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SpinEdit::resizeEvent(QResizeEvent *event)
{
    const QRect inner = rect().adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
    const int top = inner.top();
    const int height = inner.height();
    // One past the last inner pixel. For a width of 120 the buttons sit at 1, 17, 87 and 103, and
    // the editor covers 33..86.
    const int right = inner.right() + 1;
    stepButton(Step::BackTen)->setGeometry(inner.left(), top, stepButtonWidth, height);
    stepButton(Step::BackOne)->setGeometry(inner.left() + stepButtonWidth, top, stepButtonWidth,
                                           height);
    stepButton(Step::ForwardOne)->setGeometry(right - 2 * stepButtonWidth, top, stepButtonWidth,
                                              height);
    stepButton(Step::ForwardTen)->setGeometry(right - stepButtonWidth, top, stepButtonWidth,
                                              height);
    const int editorLeft = inner.left() + 2 * stepButtonWidth;
    m_editor->setGeometry(editorLeft, top,
                          std::max(0, inner.width() - 4 * stepButtonWidth), height);
    QWidget::resizeEvent(event);
}

void SpinEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The height follows the font, so a font change must reset it.
        setFixedHeight(automaticHeight());
        updateGeometry();
    } else if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button receives no release, so the repeat would otherwise run on.
        stopRepeat();
    }
    QWidget::changeEvent(event);
}

void SpinEdit::startRepeat(int delta)
{
    m_repeatDelta = delta;
    // The first step is immediate; the timer's first interval is the longer delay.
    stepBy(delta);
    m_repeatTimer->start(repeatDelay);
}

void SpinEdit::repeatStep()
{
    // After the first timeout, later ones come every repeatInterval.
    if (m_repeatTimer->interval() != repeatInterval)
        m_repeatTimer->setInterval(repeatInterval);
    stepBy(m_repeatDelta);
}

void SpinEdit::stopRepeat()
{
    m_repeatTimer->stop();
    // Cleared so that no stale delta remains after the stop.
    m_repeatDelta = 0;
}

void SpinEdit::beep()
{
    // An empty function tests false, so clearing the hook falls back to the system beep.
    if (m_beepHook)
        m_beepHook();
    else
        QApplication::beep();
}

void SpinEdit::updateText()
{
    m_editor->setText(QString::number(m_value));
}

} // namespace widgets

#include "spinedit.moc"
