#pragma once

#include <QString>

class QFont;
class QPainter;
class QRect;

namespace widgets {

// Draws one line of text in the painter's font, its baseline placed by the
// named family's line metrics (base::fonts::lineMetrics) rather than by
// the substitute font's: at the top of box, or with the line centred in it,
// as verticalAlignment says. Horizontally the text starts at box's left.
void drawTextLine(QPainter &painter, const QRect &box, Qt::Alignment verticalAlignment,
                  const QString &text);

// The baseline drawTextLine uses, in box's coordinates.
int textBaseline(const QFont &font, const QRect &box, Qt::Alignment verticalAlignment);

} // namespace widgets
