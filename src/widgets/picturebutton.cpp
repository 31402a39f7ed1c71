/*
 * A push button that paints its own Office 2003 face and draws a picture followed by its caption,
 * the two centred across the width as one block. sizeHint, pictureRect and captionRect all start
 * from contentWidth, so the picture and caption always stay together in the middle. paintEvent
 * picks the face from the enabled, down or checked, and hover states, greys the picture through
 * the style while disabled, and rings the focused button with a dotted rectangle. Return and Enter
 * click it.
 */
#include "widgets/picturebutton.h"

#include "widgets/office2003.h"
#include "widgets/textline.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace widgets {

namespace {

// Room around the content for the outline and the focus rectangle.
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 6;
constexpr int focusInset = 3;

} // namespace

PictureButton::PictureButton(QWidget *parent)
    : QPushButton(parent)
{
    // Makes Qt repaint on mouse enter and leave, which paintEvent needs in order to switch between
    // the Normal and Hot faces.
    setAttribute(Qt::WA_Hover);
}

PictureButton::PictureButton(const QString &text, const QPixmap &picture, QWidget *parent)
    : PictureButton(parent)
{
    setText(text);
    setPicture(picture);
}

void PictureButton::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    // The picture's size feeds sizeHint, so the layout must ask again.
    updateGeometry();
    update();
}

QPixmap PictureButton::maskedPixmap(const QImage &image, const QColor &transparentColour)
{
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides, so only RGB is compared: any pixel of the key colour
    // becomes fully transparent whatever its alpha was.
    const QRgb key = transparentColour.rgb() & RGB_MASK;
    for (int y = 0; y < masked.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            if ((line[x] & RGB_MASK) == key)
                line[x] = 0;
        }
    }
    return QPixmap::fromImage(masked);
}

QSize PictureButton::pictureSize() const
{
    if (m_picture.isNull())
        return QSize();
    // Logical size: a 64x64 pixmap with a device pixel ratio of 2 counts as 32x32.
    return (QSizeF(m_picture.size()) / m_picture.devicePixelRatio()).toSize();
}

int PictureButton::contentWidth() const
{
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
    const int picture = pictureSize().width();
    // The gap is added only when both parts exist: a 16 px picture with 40 px of text gives 16 +
    // pictureSpacing + 40, but text alone is just 40.
    const int gap = picture > 0 && textWidth > 0 ? pictureSpacing : 0;
    return picture + gap + textWidth;
}

QRect PictureButton::pictureRect() const
{
    const QSize size = pictureSize();
    if (size.isEmpty())
        return QRect();
    // Example: a 100 px wide button with 56 px of content starts the block at 22.
    const int left = (width() - contentWidth()) / 2;
    return QRect(QPoint(left, (height() - size.height()) / 2), size);
}

QRect PictureButton::captionRect() const
{
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
    // The caption ends where the block ends, so without a picture it starts at the block's left
    // edge.
    const int left = (width() - contentWidth()) / 2 + contentWidth() - textWidth;
    return QRect(left, 0, textWidth, height());
}

QSize PictureButton::sizeHint() const
{
    const int contentHeight = std::max(pictureSize().height(), fontMetrics().height());
    return QSize(contentWidth() + 2 * horizontalPadding, contentHeight + 2 * verticalPadding);
}

QSize PictureButton::minimumSizeHint() const
{
    // Never smaller than the preferred size, so layouts cannot squeeze the content.
    return sizeHint();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    using office2003::ButtonState;
    ButtonState state = ButtonState::Normal;
    if (!isEnabled())
        state = ButtonState::Disabled;
    else if (isDown() || isChecked())
        state = ButtonState::Pressed;
    else if (underMouse())
        state = ButtonState::Hot;

    QPainter painter(this);
    office2003::paintButtonFace(painter, rect(), state);

    if (!m_picture.isNull()) {
        QPixmap picture = m_picture;
        if (!isEnabled()) {
            QStyleOption option;
            option.initFrom(this);
            // Only the drawn copy is greyed; m_picture stays as set, so re-enabling shows it
            // again.
            picture = style()->generatedIconPixmap(QIcon::Disabled, m_picture, &option);
        }
        painter.drawPixmap(pictureRect(), picture);
    }

    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::ButtonText));
    // captionRect fixes only the horizontal place; drawTextLine centres the line vertically.
    drawTextLine(painter, captionRect(), Qt::AlignVCenter, text());

    if (hasFocus()) {
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The extra -1 keeps the 1 px pen inside the inset: on a 100x30 button the ring covers x
        // 3..96 and y 3..26, 3 px from every edge.
        painter.drawRect(rect().adjusted(focusInset, focusInset, -focusInset - 1,
                                         -focusInset - 1));
    }
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so it is masked out; Return with Shift or Ctrl still
    // goes to QPushButton.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace widgets
