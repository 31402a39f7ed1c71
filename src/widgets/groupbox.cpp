#include "widgets/groupbox.h"

#include "base/fonts.h"
#include "widgets/textline.h"

#include <QPainter>

namespace widgets {

GroupBox::GroupBox(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
}

QRect GroupBox::frameRect() const
{
    // One pixel above the middle, so that the dark and the light line of the
    // etched pair straddle it.
    const int top = base::fonts::lineMetrics(font()).height() / 2 - 1;
    return rect().adjusted(0, top, 0, 0);
}

QRect GroupBox::captionRect() const
{
    return QRect(captionIndent, 0, fontMetrics().horizontalAdvance(title()),
                 base::fonts::lineMetrics(font()).height());
}

void GroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect frame = frameRect();
    // Etched: a light rectangle one pixel right and down under a dark one.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -2, -2));

    if (title().isEmpty())
        return;
    const QRect caption = captionRect();
    painter.fillRect(caption, palette().brush(backgroundRole()));
    painter.setPen(palette().color(foregroundRole()));
    drawTextLine(painter, caption, Qt::AlignTop, title());
}

} // namespace widgets
