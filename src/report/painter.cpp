#include "report/painter.h"

#include "report/lineplacement.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

#include <cmath>

namespace report {

namespace {

constexpr qreal mmPerInch = 25.4;
constexpr qreal screenDpi = 96;

// A stroke of the given width lying wholly inside the rectangle.
QRectF strokeInside(const QRectF &rect, qreal width)
{
    const qreal half = width / 2;
    return rect.adjusted(half, half, -half, -half);
}

} // namespace

PagePainter::PagePainter(QPaintDevice *device)
    : m_device(device),
      m_dotsPerMmX(device->logicalDpiX() / mmPerInch),
      m_dotsPerMmY(device->logicalDpiY() / mmPerInch),
      m_screenPixel(device->logicalDpiX() / screenDpi),
      m_textScale(qreal(device->logicalDpiY()) / TextShaper::dotsPerInch),
      // Where a device unit is a hundredth of a millimetre or finer, far
      // below what any printer resolves, drawing on whole units changes
      // nothing on paper and keeps a printer's coordinates short.
      m_wholeUnits(m_dotsPerMmX >= 100 && m_dotsPerMmY >= 100),
      m_batch(m_textScale)
{
}

QRectF PagePainter::snapped(const QRectF &rect) const
{
    if (!m_wholeUnits)
        return rect;
    const QPointF topLeft(std::round(rect.left()), std::round(rect.top()));
    const QPointF bottomRight(std::round(rect.right()), std::round(rect.bottom()));
    return QRectF(topLeft, bottomRight);
}

QRectF PagePainter::toDevice(const QRectF &mm) const
{
    return QRectF(mm.x() * m_dotsPerMmX, mm.y() * m_dotsPerMmY,
                  mm.width() * m_dotsPerMmX, mm.height() * m_dotsPerMmY);
}

void PagePainter::paint(QPainter &painter, const Page &page)
{
    m_batch.beginPage(QSizeF(page.paperMm.width() * m_dotsPerMmX,
                             page.paperMm.height() * m_dotsPerMmY));
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A PDF keeps the pictures as they are rather than as JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (const Command &command : page.commands) {
        switch (command.kind) {
        case Command::Kind::Rect:
            paintRect(painter, command);
            break;
        case Command::Kind::Text:
            paintText(painter, command);
            break;
        case Command::Kind::Picture:
            m_batch.flushUnder(painter, toDevice(command.box));
            paintPicture(painter, command);
            break;
        }
    }
    m_batch.flush(painter);
    painter.restore();
}

void PagePainter::paintRect(QPainter &painter, const Command &command)
{
    const QRectF rect = toDevice(command.box);
    const qreal penWidth = std::max<qreal>(1, command.penPx * m_screenPixel);
    const QRectF inside = snapped(strokeInside(rect, command.penPx > 0 ? penWidth : 0));
    if (command.penPx > 0 && !command.filled && command.cornerPx == 0) {
        m_batch.addOutline(painter, inside, penWidth);
        return;
    }
    m_batch.flushUnder(painter, rect);
    painter.setPen(command.penPx > 0 ? DrawBatch::outlinePen(penWidth) : QPen(Qt::NoPen));
    painter.setBrush(command.filled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    if (command.cornerPx > 0) {
        const qreal radius = command.cornerPx * m_screenPixel / 2;
        painter.drawRoundedRect(inside, radius, radius, Qt::AbsoluteSize);
    } else {
        painter.drawRect(inside);
    }
}

void PagePainter::paintText(QPainter &painter, const Command &command)
{
    const QRectF rect = toDevice(command.box);
    QRectF textBox = command.box;

    if (command.borderPt > 0) {
        const qreal widthMm = borderWidthMm(command.borderPt, 1 / m_dotsPerMmY);
        const qreal width = widthMm * m_dotsPerMmY;
        m_batch.addOutline(painter, snapped(strokeInside(rect, width)), width);
        textBox.setTop(textBox.top() + widthMm);
    }

    const TextShaper::Face &face = m_shaper.face(*command.font);
    // Half a device pixel, or a twentieth of a millimetre on fine devices,
    // where a fitted box meets glyphs drawn at the device's resolution.
    const qreal toleranceMm = std::max(0.5 / m_dotsPerMmX, 0.05);

    for (qsizetype i = 0; i < command.lines.size(); ++i) {
        const QString &text = command.lines.at(i);
        if (text.isEmpty())
            continue;
        const TextShaper::Line line = m_shaper.shape(*command.font, text);
        const PlacedLine placed = placeLine(textBox, command.align, face, line, int(i),
                                            command.lineHeightMm, toleranceMm);
        const QPointF exact(placed.originMm.x() * m_dotsPerMmX, placed.originMm.y() * m_dotsPerMmY);
        const QPointF origin = m_wholeUnits ? QPointF(std::round(exact.x()), std::round(exact.y()))
                                            : exact;
        const QRectF ink = toDevice(placed.inkMm).translated(origin - exact);

        // Clipping costs a save and a clip path on every device; most texts
        // fit their boxes, so clip only those whose glyphs reach outside.
        // An underlined text goes out at once, together with its line.
        if (placed.fits && !command.font->underline) {
            m_batch.addText(painter, line, origin, command.font->color, rect.united(ink));
            continue;
        }
        m_batch.flushUnder(painter, rect.united(ink));
        painter.save();
        if (!placed.fits)
            painter.setClipRect(rect, Qt::IntersectClip);
        painter.setPen(command.font->color);
        if (command.font->underline) {
            const QRectF underline(exact.x(), origin.y() + face.underlineOffset * m_textScale,
                                   placed.widthMm * m_dotsPerMmX,
                                   std::max<qreal>(1, face.underlineWidth * m_textScale));
            painter.fillRect(snapped(underline), command.font->color);
        }
        painter.translate(origin);
        painter.scale(m_textScale, m_textScale);
        for (const QGlyphRun &run : line.runs)
            painter.drawGlyphRun(QPointF(), run);
        painter.restore();
    }
}

void PagePainter::paintPicture(QPainter &painter, const Command &command)
{
    if (!command.picture || command.picture->isNull())
        return;
    const QImage &image = *command.picture;
    const QRectF rect = toDevice(command.box);
    const QRectF target = toDevice(pictureRectMm(command));

    painter.save();
    switch (command.pictureMode) {
    case PictureMode::StretchAnd:
        // Raster devices can combine by AND; on paper-like devices the picture
        // lies over white, where AND gives the picture itself.
        if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster)
            painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case PictureMode::NaturalCenterClip:
        painter.setClipRect(rect, Qt::IntersectClip);
        break;
    case PictureMode::Fit:
        break;
    }
    painter.drawImage(target, image);
    painter.restore();
}

} // namespace report
