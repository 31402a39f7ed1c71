/*
 * A pale red line with a bold, wrapping label and a close button. It is hidden until showMessage
 * fills it and hidden again by clearMessage. guarded's catch reaches showCurrentFailure, which
 * turns the exception being handled into the bar's text.
 */
#include "tabellone/messagebar.h"

#include "widgets/failurereport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tabellone {

MessageBar::MessageBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("messageBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xfd, 0xe2, 0xdc));
    colours.setColor(QPalette::WindowText, QColor(0x5c, 0x0e, 0x0e));
    setPalette(colours);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("messageText"));
    // Failure texts are shown as written, with no markup read in them.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    QFont bold = m_text->font();
    bold.setBold(true);
    m_text->setFont(bold);
    layout->addWidget(m_text, 1);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("×"));
    close->setToolTip(tr("Chiudi il messaggio"));
    close->setAutoRaise(true);
    // A click closes it; the keyboard stays where the organiser is typing.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &MessageBar::clearMessage);
    layout->addWidget(close, 0, Qt::AlignTop);
    hide();
}

void MessageBar::showMessage(const QString &text)
{
    m_text->setText(widgets::failureText(text));
    show();
    // It carries the label's text, already passed through failureText, not the raw argument.
    emit messageShown(m_text->text());
}

void MessageBar::clearMessage()
{
    m_text->clear();
    hide();
}

QString MessageBar::message() const
{
    // isHidden, not isVisible: the message is still reported while the console window itself is
    // hidden.
    return isHidden() ? QString() : m_text->text();
}

void MessageBar::showCurrentFailure() noexcept
{
    try {
        // A throw here would leave a noexcept function and end the program, hence the catch below.
        showMessage(currentFailureMessage());
    } catch (...) {
        // Nothing is left to say it with: the failure stays unsaid rather
        // than unwinding through the event loop.
    }
}

} // namespace tabellone
