#include "tabellone/hallboardpainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tabellone {

namespace {

// Colours chosen to read from the back of a hall on a projector: light
// numbers on a dark ground, drawn numbers in strong yellow.
constexpr QRgb background = 0xff101826;
constexpr QRgb cellIdle = 0xff1d2a3f;
constexpr QRgb textIdle = 0xff5d6f8c;
constexpr QRgb cellDrawn = 0xffffc928;
constexpr QRgb textDrawn = 0xff101826;
constexpr QRgb lastRing = 0xffe5362f;
constexpr QRgb caption = 0xffd7e0ee;

QFont boardFont(qreal pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

} // namespace

QFont lastNumberFont(qreal pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setBold(true);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

HallBoardGeometry::HallBoardGeometry(const QSize &size, bool sixBlocks)
    : m_sixBlocks(sixBlocks)
{
    const qreal width = size.width();
    const qreal height = size.height();
    const qreal margin = height * 0.03;

    // The grid takes the left part; the last number the right.
    const QRectF gridArea(margin, margin, width * 0.6 - 2 * margin, height - 2 * margin);
    m_blockGap = sixBlocks ? height * 0.025 : 0;
    const qreal across = (gridArea.width() - m_blockGap) / 10;
    const qreal down = (gridArea.height() - 2 * m_blockGap) / 9;
    m_step = qMin(across, down);
    cellSize = m_step * 0.9;
    const QSizeF gridSize(m_step * 10 + m_blockGap, m_step * 9 + 2 * m_blockGap);
    m_gridOrigin = QPointF(gridArea.left() + (gridArea.width() - gridSize.width()) / 2,
                           gridArea.top() + (gridArea.height() - gridSize.height()) / 2);

    const QRectF side(width * 0.6, margin, width * 0.4 - margin, height - 2 * margin);
    prize = QRectF(side.left(), side.top(), side.width(), height * 0.10);
    lastNumber = QRectF(side.left(), prize.bottom() + height * 0.01, side.width(), height * 0.5);
    // Digits of at least a third of the screen's height, as wide as "88"
    // allows: the hall reads them from twenty metres.
    const qreal widthAtOnePixel = QFontMetricsF(lastNumberFont(100)).horizontalAdvance(QStringLiteral("88")) / 100;
    lastNumberPixelSize = qMin(lastNumber.height() * 0.98, lastNumber.width() * 0.94 / widthAtOnePixel);
    previous = QRectF(side.left(), lastNumber.bottom() + height * 0.03, side.width(), height * 0.13);
    count = QRectF(side.left(), previous.bottom() + height * 0.02, side.width(),
                   side.bottom() - previous.bottom() - height * 0.02);
}

QRectF HallBoardGeometry::cell(int number) const
{
    const int row = (number - 1) / 10;
    const int column = (number - 1) % 10;
    qreal x = m_gridOrigin.x() + column * m_step;
    qreal y = m_gridOrigin.y() + row * m_step;
    if (m_sixBlocks) {
        // Two blocks across (columns 1-5 and 6-10), three down (rows of
        // three tens): each block holds fifteen numbers.
        x += column >= 5 ? m_blockGap : 0;
        y += (row / 3) * m_blockGap;
    }
    const qreal inset = (m_step - cellSize) / 2;
    return QRectF(x + inset, y + inset, cellSize, cellSize);
}

namespace {

// The area a cell owns, its red ring included.
QRectF cellSlot(const HallBoardGeometry &geometry, int number)
{
    const qreal margin = geometry.cellSize * 0.05;
    return geometry.cell(number).adjusted(-margin, -margin, margin, margin);
}

QRectF sidePanel(const QSize &size)
{
    return QRectF(size.width() * 0.6, 0, size.width() * 0.4, size.height());
}

void paintCell(QPainter &painter, const HallBoardGeometry &geometry, const HallBoardState &state,
               int number)
{
    const bool drawn = state.drawn.contains(number);
    const qreal radius = geometry.cellSize * 0.12;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(drawn ? cellDrawn : cellIdle));
    painter.drawRoundedRect(geometry.cell(number), radius, radius);
    if (!state.numbers.isEmpty() && state.numbers.last() == number) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(lastRing), geometry.cellSize * 0.08));
        painter.drawRoundedRect(geometry.cell(number), radius, radius);
    }
    painter.setFont(boardFont(geometry.cellSize * 0.5));
    painter.setPen(QColor(drawn ? textDrawn : textIdle));
    painter.drawText(geometry.cell(number), Qt::AlignCenter, QString::number(number));
}

void paintSide(QPainter &painter, const HallBoardGeometry &geometry, const HallBoardState &state)
{
    const int last = state.numbers.isEmpty() ? 0 : state.numbers.last();
    const qreal radius = geometry.cellSize * 0.24;

    // The prize being played.
    painter.setPen(QColor(caption));
    painter.setFont(boardFont(geometry.prize.height() * 0.42));
    QString prizeText;
    if (state.gameOver)
        prizeText = QStringLiteral("Partita conclusa");
    else if (!state.prize.isEmpty())
        prizeText = QStringLiteral("Si gioca: %1").arg(state.prize.toUpper());
    painter.drawText(geometry.prize, Qt::AlignCenter, prizeText);

    // The last number.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(last ? cellDrawn : cellIdle));
    painter.drawRoundedRect(geometry.lastNumber, radius, radius);
    if (last) {
        painter.setPen(QColor(textDrawn));
        painter.setFont(lastNumberFont(geometry.lastNumberPixelSize));
        painter.drawText(geometry.lastNumber, Qt::AlignCenter, QString::number(last));
    }

    // The few numbers before it, most recent first.
    const qsizetype shown = qMin<qsizetype>(previousShown, qMax<qsizetype>(0, state.numbers.size() - 1));
    const qreal slot = geometry.previous.width() / previousShown;
    const qreal small = qMin(slot * 0.86, geometry.previous.height());
    painter.setFont(boardFont(small * 0.48));
    for (qsizetype i = 0; i < shown; ++i) {
        const int number = state.numbers.at(state.numbers.size() - 2 - i);
        const QRectF circle(geometry.previous.left() + i * slot + (slot - small) / 2,
                            geometry.previous.top() + (geometry.previous.height() - small) / 2, small, small);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(cellIdle));
        painter.drawEllipse(circle);
        painter.setPen(QColor(caption));
        painter.drawText(circle, Qt::AlignCenter, QString::number(number));
    }

    painter.setPen(QColor(caption));
    painter.setFont(boardFont(geometry.count.height() * 0.3));
    const qsizetype drawnCount = state.numbers.size();
    painter.drawText(geometry.count, Qt::AlignCenter,
                     drawnCount == 1 ? QStringLiteral("1 numero estratto")
                                     : QStringLiteral("%1 numeri estratti").arg(drawnCount));
}

void preparePainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

} // namespace

void paintHallBoard(QPainter &painter, const QSize &size, const HallBoardState &state)
{
    const HallBoardGeometry geometry(size, state.sixBlocks);
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(background));
    preparePainter(painter);
    for (int number = 1; number <= 90; ++number)
        paintCell(painter, geometry, state, number);
    paintSide(painter, geometry, state);
}

QRegion HallBoardRenderer::render(const HallBoardState &state, const QSize &size)
{
    const bool whole = m_image.size() != size || state.sixBlocks != m_shown.sixBlocks || m_image.isNull();
    if (whole) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&m_image);
        paintHallBoard(painter, size, state);
        m_shown = state;
        return QRegion(QRect(QPoint(0, 0), size));
    }

    // A new number changes its cell, the cell of the number before it (its
    // ring goes) and the side panel: only those are drawn again.
    const HallBoardGeometry geometry(size, state.sixBlocks);
    const int lastBefore = m_shown.numbers.isEmpty() ? 0 : m_shown.numbers.last();
    const int lastNow = state.numbers.isEmpty() ? 0 : state.numbers.last();
    QRegion changed;
    QPainter painter(&m_image);
    preparePainter(painter);
    for (int number = 1; number <= 90; ++number) {
        const bool stateChanged = state.drawn.contains(number) != m_shown.drawn.contains(number);
        const bool ringChanged = (number == lastBefore || number == lastNow) && lastBefore != lastNow;
        if (!stateChanged && !ringChanged)
            continue;
        const QRect slot = cellSlot(geometry, number).toAlignedRect();
        painter.fillRect(slot, QColor(background));
        painter.save();
        painter.setClipRect(slot);
        paintCell(painter, geometry, state, number);
        painter.restore();
        changed += slot;
    }
    if (state.numbers != m_shown.numbers || state.prize != m_shown.prize || state.gameOver != m_shown.gameOver) {
        const QRect side = sidePanel(size).toAlignedRect();
        painter.fillRect(side, QColor(background));
        paintSide(painter, geometry, state);
        changed += side;
    }
    m_shown = state;
    return changed;
}

} // namespace tabellone
