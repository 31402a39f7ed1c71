#pragma once

#include "report/textshaper.h"

#include <QColor>
#include <QList>
#include <QPen>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace report {

// Black outlines and texts that need no clipping wait in batches, outlines
// by width and texts by face and colour, and each batch goes out in one call:
// a printer's PDF then holds one path for many boxes and one text object for
// many texts, instead of one each, and a screen fills its pixels in fewer
// passes. Black outlines may change places among themselves, and outlines go
// out before texts; anything else is drawn only after every waiting item it
// overlaps (the caller asks with flushUnder() before drawing it), so what
// shows is what drawing in layout order shows.
//
// Areas are in device pixels; glyph positions in the text shaper's dots,
// drawn scaled to the device.
class DrawBatch
{
public:
    explicit DrawBatch(qreal textScale);

    void beginPage(const QSizeF &pageSize);
    void addOutline(QPainter &painter, const QRectF &rect, qreal width);
    void addText(QPainter &painter, const TextShaper::Line &line, const QPointF &origin,
                 const QColor &color, const QRectF &area);
    // Draws what waits, when anything waiting overlaps the area.
    void flushUnder(QPainter &painter, const QRectF &area);
    void flush(QPainter &painter);

    static QPen outlinePen(qreal width);

private:
    QRect gridCells(const QRectF &area) const;
    void addPendingArea(const QRectF &area, bool isText);
    bool overlapsPending(const QRectF &area, bool textsOnly) const;

    qreal m_textScale = 1;   // device pixels per shaper dot

    struct Outlines
    {
        qreal width = 0;
        QList<QRectF> rects;
    };
    struct Texts
    {
        QRawFont font;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> positions;   // shaper dots on the page
    };
    QList<Outlines> m_outlines;
    QList<Texts> m_texts;
    struct Pending
    {
        QRectF area;
        bool isText = false;
    };
    // Waiting items are found through a coarse grid over the paper, so
    // checking a new item against those that wait looks only at its neighbours.
    QList<Pending> m_pending;
    QList<QList<int>> m_grid;       // indexes into m_pending, by grid cell
    QSizeF m_gridCell;
};

} // namespace report
