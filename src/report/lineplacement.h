#pragma once

#include "report/layout.h"
#include "report/textshaper.h"

#include <QPointF>
#include <QRectF>

// Where a text sits on its line, written once for the run (fitted boxes),
// the page painter and the PDF exporter, so that a text lands at the same
// place on screen, on paper and in a file. All lengths in millimetres.
//
//   box top ──────────────────────────────
//   [top border, drawn inside the box]
//   line 1: baseline at the named family's ascent below the text's top
//   line 2: one line height lower, and so on
//   box bottom ───────────────────────────
//
// A left-aligned line starts at the box's left edge; a centred one is
// centred on the box's centre, however wide it is. A line is clipped to its
// box only when its glyphs reach outside it by more than the tolerance.
namespace report {

// A border's stroke: its weight in points, at least one device pixel.
qreal borderWidthMm(qreal borderPt, qreal devicePixelMm);

// The left edge of a line of the given width.
qreal lineLeftMm(const QRectF &boxMm, HAlign align, qreal widthMm);

struct PlacedLine
{
    QPointF originMm;   // the line's start on its baseline
    qreal widthMm = 0;
    QRectF inkMm;       // where its glyphs put ink
    bool fits = true;   // no clipping needed
};

// Line number index of a text whose box, less its top border, is textBoxMm.
PlacedLine placeLine(const QRectF &textBoxMm, HAlign align, const TextShaper::Face &face,
                     const TextShaper::Line &line, int index, qreal lineStepMm, qreal toleranceMm);

} // namespace report
