/*
 * Works out a line's baseline from the family's own line metrics rather than from the painter's
 * font, so drawTextLine's text lines up the same whatever font stands in for it.
 */
#include "widgets/textline.h"

#include "base/fonts.h"

#include <QPainter>
#include <QRect>
#include <QString>

namespace widgets {

int textBaseline(const QFont &font, const QRect &box, Qt::Alignment verticalAlignment)
{
    const base::fonts::LineMetrics line = base::fonts::lineMetrics(font);
    // Integer halving, as the desktop's own centring of a line does.
    const int top = verticalAlignment & Qt::AlignVCenter
                        ? box.top() + (box.height() - line.height()) / 2
                        : box.top();
    return top + line.ascent;
}

void drawTextLine(QPainter &painter, const QRect &box, Qt::Alignment verticalAlignment,
                  const QString &text)
{
    painter.drawText(QPoint(box.left(), textBaseline(painter.font(), box, verticalAlignment)),
                     text);
}

} // namespace widgets
