/*
 * A fixed-height bar that paints the status bar gradient and one line of text. The text sits
 * textInset in from each side and is clipped to that panel, so a long message stops short of the
 * right edge. setText repaints only when the text actually changes.
 */
#include "widgets/statusbar.h"

#include "widgets/office2003.h"
#include "widgets/textline.h"

#include <QPainter>

namespace widgets {

StatusBar::StatusBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatusBar::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QSize StatusBar::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text) + 2 * textInset, barHeight);
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    office2003::paintStatusBar(painter, rect());
    const QRect panel = rect().adjusted(textInset, 0, -textInset, 0);
    painter.setClipRect(panel);
    painter.setPen(palette().color(QPalette::WindowText));
    drawTextLine(painter, panel, Qt::AlignVCenter, m_text);
}

} // namespace widgets
