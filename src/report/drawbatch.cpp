/*
 * Collects black outlines and unclipped glyph runs into batches and draws each batch with one
 * call. A coarse 12 by 16 grid over the page indexes the areas still waiting, so overlap checks
 * stay local. beginPage must size the grid before anything is added. addOutline and addText flush
 * early when a newcomer would otherwise land out of layout order, and flushUnder lets other
 * drawing wait for what lies beneath it. flush draws every outline batch, then every text batch,
 * and empties all lists.
 */
#include "report/drawbatch.h"

#include <QPainter>

#include <algorithm>

namespace report {

namespace {

constexpr int gridColumns = 12;
constexpr int gridRows = 16;

} // namespace

DrawBatch::DrawBatch(qreal textScale)
    : m_textScale(textScale)
{
}

QPen DrawBatch::outlinePen(qreal width)
{
    return QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

void DrawBatch::beginPage(const QSizeF &pageSize)
{
    // Each grid cell is a twelfth of the page's width and a sixteenth of its height. The grid
    // keeps its size across pages, and flush empties its cells.
    m_gridCell = QSizeF(pageSize.width() / gridColumns, pageSize.height() / gridRows);
    m_grid.resize(gridColumns * gridRows);
}

QRect DrawBatch::gridCells(const QRectF &area) const
{
    const auto column = [this](qreal x) {
        // Clamping sends areas that reach past the paper to the edge cells: with 100-pixel cells,
        // x = 250 is column 2 and x = -5 is column 0.
        return std::clamp(int(x / m_gridCell.width()), 0, gridColumns - 1);
    };
    const auto row = [this](qreal y) {
        return std::clamp(int(y / m_gridCell.height()), 0, gridRows - 1);
    };
    return QRect(QPoint(column(area.left()), row(area.top())),
                 QPoint(column(area.right()), row(area.bottom())));
}

void DrawBatch::addPendingArea(const QRectF &area, bool isText)
{
    // The item's index is listed in every cell its area touches, so a wide item may be met more
    // than once in a search; the first hit ends the search.
    const int index = int(m_pending.size());
    m_pending.append(Pending{area, isText});
    const QRect cells = gridCells(area);
    for (int row = cells.top(); row <= cells.bottom(); ++row) {
        for (int column = cells.left(); column <= cells.right(); ++column)
            m_grid[row * gridColumns + column].append(index);
    }
}

bool DrawBatch::overlapsPending(const QRectF &area, bool textsOnly) const
{
    // Nothing waits after a flush, so the grid need not be walked.
    if (m_pending.isEmpty())
        return false;
    const QRect cells = gridCells(area);
    for (int row = cells.top(); row <= cells.bottom(); ++row) {
        for (int column = cells.left(); column <= cells.right(); ++column) {
            for (int index : m_grid.at(row * gridColumns + column)) {
                const Pending &pending = m_pending.at(index);
                if ((pending.isText || !textsOnly) && pending.area.intersects(area))
                    return true;
            }
        }
    }
    return false;
}

void DrawBatch::addOutline(QPainter &painter, const QRectF &rect, qreal width)
{
    // An outline goes out before the waiting texts: never over one of them.
    if (overlapsPending(rect, true))
        flush(painter);
    // Waiting outlines are not checked, because outlines may swap places among themselves. A batch
    // is shared only by an exactly equal width.
    for (Outlines &batch : m_outlines) {
        if (batch.width == width) {
            batch.rects.append(rect);
            addPendingArea(rect, false);
            return;
        }
    }
    m_outlines.append(Outlines{width, {rect}});
    addPendingArea(rect, false);
}

void DrawBatch::addText(QPainter &painter, const TextShaper::Line &line, const QPointF &origin,
                        const QColor &color, const QRectF &area)
{
    // Batches go out in their own order: texts that overlap keep theirs.
    if (overlapsPending(area, true))
        flush(painter);
    for (const QGlyphRun &run : line.runs) {
        Texts *batch = nullptr;
        for (Texts &pending : m_texts) {
            if (pending.font == run.rawFont() && pending.color == color) {
                batch = &pending;
                break;
            }
        }
        if (!batch) {
            m_texts.append(Texts{run.rawFont(), color, {}, {}});
            batch = &m_texts.last();
        }
        batch->glyphs.append(run.glyphIndexes());
        // The origin is in device pixels and the positions are in shaper dots, so the origin is
        // divided by the text scale that flush multiplies back.
        for (const QPointF &position : run.positions())
            batch->positions.append(position + origin / m_textScale);
    }
    addPendingArea(area, true);
}

void DrawBatch::flushUnder(QPainter &painter, const QRectF &area)
{
    if (overlapsPending(area, false))
        flush(painter);
}

void DrawBatch::flush(QPainter &painter)
{
    // Setting no brush makes drawRects stroke the boxes without filling them.
    painter.setBrush(Qt::NoBrush);
    for (const Outlines &batch : std::as_const(m_outlines)) {
        painter.setPen(outlinePen(batch.width));
        painter.drawRects(batch.rects.constData(), int(batch.rects.size()));
    }
    for (const Texts &batch : std::as_const(m_texts)) {
        // Glyphs take only the pen's colour; keeping the pen when the colour
        // agrees spares a PDF a pen change on either side of the text.
        if (painter.pen().color() != batch.color)
            painter.setPen(batch.color);
        QGlyphRun run;
        run.setRawFont(batch.font);
        run.setGlyphIndexes(batch.glyphs);
        run.setPositions(batch.positions);
        painter.save();
        // Positions already hold each glyph's place on the page, so the run is drawn at the origin
        // under the scale.
        painter.scale(m_textScale, m_textScale);
        painter.drawGlyphRun(QPointF(), run);
        painter.restore();
    }
    m_outlines.clear();
    m_texts.clear();
    m_pending.clear();
    for (QList<int> &cell : m_grid)
        cell.clear();
}

} // namespace report
