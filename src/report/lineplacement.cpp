/*
 * Converts a shaped line's measures from dots into millimetres, places the line in its text box
 * and decides whether it needs a clip.
 */
#include "report/lineplacement.h"

#include <algorithm>

namespace report {

namespace {

constexpr qreal mmPerPoint = 25.4 / 72;

} // namespace

qreal borderWidthMm(qreal borderPt, qreal devicePixelMm)
{
    // A border of 0.5 pt is about 0.18 mm; on a device whose pixel is 0.25 mm, the pixel width is
    // used instead.
    return std::max(devicePixelMm, borderPt * mmPerPoint);
}

qreal lineLeftMm(const QRectF &boxMm, HAlign align, qreal widthMm)
{
    return align == HAlign::Center ? boxMm.center().x() - widthMm / 2 : boxMm.left();
}

PlacedLine placeLine(const QRectF &textBoxMm, HAlign align, const TextShaper::Face &face,
                     const TextShaper::Line &line, int index, qreal lineStepMm, qreal toleranceMm)
{
    PlacedLine placed;
    placed.widthMm = line.width * TextShaper::mmPerDot;
    const qreal x = lineLeftMm(textBoxMm, align, placed.widthMm);
    placed.originMm = QPointF(x, textBoxMm.top() + index * lineStepMm
                                     + face.ascent * TextShaper::mmPerDot);
    placed.inkMm = QRectF(placed.originMm + line.ink.topLeft() * TextShaper::mmPerDot,
                          line.ink.size() * TextShaper::mmPerDot);
    // Both the advance width and the ink must stay within the sides, and the ink above the bottom,
    // each within the tolerance; ink above the box top is not tested.
    placed.fits = x >= textBoxMm.left() - toleranceMm
                  && x + placed.widthMm <= textBoxMm.right() + toleranceMm
                  && placed.inkMm.left() >= textBoxMm.left() - toleranceMm
                  && placed.inkMm.right() <= textBoxMm.right() + toleranceMm
                  && placed.inkMm.bottom() <= textBoxMm.bottom() + toleranceMm;
    return placed;
}

} // namespace report
