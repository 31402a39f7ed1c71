#pragma once

#include "report/drawbatch.h"
#include "report/page.h"
#include "report/textshaper.h"

class QPainter;
class QPaintDevice;

namespace report {

// Draws produced pages on any paint device: a preview image, a printer.
// Keep one instance for all the pages of one device: it shapes each
// repeated text once and reuses the glyphs on every later page.
class PagePainter
{
public:
    explicit PagePainter(QPaintDevice *device);

    // Paints the page with the paper's top-left corner at the painter's
    // origin, in the device's own pixels (no scaling on the painter).
    void paint(QPainter &painter, const Page &page);

private:
    void paintRect(QPainter &painter, const Command &command);
    void paintText(QPainter &painter, const Command &command);
    void paintPicture(QPainter &painter, const Command &command);
    QRectF toDevice(const QRectF &mm) const;
    QRectF snapped(const QRectF &rect) const;

    QPaintDevice *m_device;
    qreal m_dotsPerMmX = 0;
    qreal m_dotsPerMmY = 0;
    qreal m_screenPixel = 0;          // one 1/96-inch pixel in device pixels
    qreal m_textScale = 1;            // device pixels per shaper dot
    bool m_wholeUnits = false;        // draw on whole device units
    TextShaper m_shaper;
    DrawBatch m_batch;
};

} // namespace report
