#include "tabellone/hallboardpainter.h"

#include "game/boardgrid.h"

#include <QFont>
#include <QFontMetricsF>
#include <QtMath>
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

QString countCaption(qsizetype drawnCount)
{
    if (drawnCount == 0)
        return QStringLiteral("Nessun numero estratto");
    if (drawnCount == 1)
        return QStringLiteral("1 numero estratto");
    return QStringLiteral("%1 numeri estratti").arg(drawnCount);
}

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

    // The last number takes the right part, as wide as its digits need: on
    // a 16:9 screen that is 40% of the width, on a 4:3 projector more, and
    // the grid on the left gives up what the digits take.
    const qreal lastHeight = height * 0.5;
    const QFontMetricsF metrics(lastNumberFont(100));
    const qreal widthAtOnePixel = metrics.horizontalAdvance(QStringLiteral("88")) / 100;
    const qreal wantedPixelSize = lastHeight * 0.98;
    const qreal wantedSide = wantedPixelSize * widthAtOnePixel / 0.94 + margin;
    const qreal sideWidth = qBound(width * 0.4, wantedSide, width * 0.6);
    side = QRectF(width - sideWidth, 0, sideWidth, height);

    const QRectF gridArea(margin, margin, side.left() - 2 * margin, height - 2 * margin);
    m_blockGap = sixBlocks ? height * 0.025 : 0;
    const qreal across = (gridArea.width() - game::blockGapsAcross * m_blockGap) / game::boardColumns;
    const qreal down = (gridArea.height() - game::blockGapsDown * m_blockGap) / game::boardRows;
    m_step = qMin(across, down);
    cellSize = m_step * 0.9;
    const QSizeF gridSize(m_step * game::boardColumns + game::blockGapsAcross * m_blockGap,
                          m_step * game::boardRows + game::blockGapsDown * m_blockGap);
    m_gridOrigin = QPointF(gridArea.left() + (gridArea.width() - gridSize.width()) / 2,
                           gridArea.top() + (gridArea.height() - gridSize.height()) / 2);

    const QRectF panel = side.adjusted(0, margin, -margin, -margin);
    prize = QRectF(panel.left(), panel.top(), panel.width(), height * 0.10);
    lastNumber = QRectF(panel.left(), prize.bottom() + height * 0.01, panel.width(), lastHeight);
    // Digits of at least a third of the screen's height, as wide as "88"
    // allows: the hall reads them from twenty metres.
    lastNumberPixelSize = qMin(lastNumber.height() * 0.98, lastNumber.width() * 0.94 / widthAtOnePixel);
    previous = QRectF(panel.left(), lastNumber.bottom() + height * 0.03, panel.width(), height * 0.13);
    count = QRectF(panel.left(), previous.bottom() + height * 0.02, panel.width(),
                   panel.bottom() - previous.bottom() - height * 0.02);
}

QRectF HallBoardGeometry::cell(int number) const
{
    const game::BoardCell place = game::boardCell(number);
    qreal x = m_gridOrigin.x() + place.column * m_step;
    qreal y = m_gridOrigin.y() + place.row * m_step;
    if (m_sixBlocks) {
        x += place.blockColumn * m_blockGap;
        y += place.blockRow * m_blockGap;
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

void paintCell(QPainter &painter, const HallBoardGeometry &geometry, const HallBoardState &state,
               int number, DigitSprites &sprites)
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
    sprites.draw(painter, geometry.cell(number), number, boardFont(geometry.cellSize * 0.5),
                 drawn ? textDrawn : textIdle);
}

qreal lastNumberRadius(const HallBoardGeometry &geometry)
{
    return geometry.cellSize * 0.24;
}

// The part of the last number's box that its rounded corners leave whole.
QRect lastNumberInside(const HallBoardGeometry &geometry)
{
    const qreal inset = lastNumberRadius(geometry) * 0.3 + 1;
    return geometry.lastNumber.adjusted(inset, inset, -inset, -inset).toAlignedRect().adjusted(1, 1, -1, -1);
}

void paintLastDigits(QPainter &painter, const HallBoardGeometry &geometry, int last, DigitSprites &sprites)
{
    sprites.draw(painter, geometry.lastNumber, last, lastNumberFont(geometry.lastNumberPixelSize), textDrawn);
}

void paintPrevious(QPainter &painter, const HallBoardGeometry &geometry, const HallBoardState &state,
                   DigitSprites &sprites)
{
    // The few numbers before the last, most recent first.
    const qsizetype shown = qMin<qsizetype>(previousShown, qMax<qsizetype>(0, state.numbers.size() - 1));
    const qreal slot = geometry.previous.width() / previousShown;
    const qreal small = qMin(slot * 0.86, geometry.previous.height());
    const QFont previousFont = boardFont(small * 0.48);
    for (qsizetype i = 0; i < shown; ++i) {
        const int number = state.numbers.at(state.numbers.size() - 2 - i);
        const QRectF circle(geometry.previous.left() + i * slot + (slot - small) / 2,
                            geometry.previous.top() + (geometry.previous.height() - small) / 2, small, small);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(cellIdle));
        painter.drawEllipse(circle);
        sprites.draw(painter, circle, number, previousFont, caption);
    }
}

void paintCount(QPainter &painter, const HallBoardGeometry &geometry, const HallBoardState &state)
{
    painter.setPen(QColor(caption));
    painter.setFont(boardFont(geometry.count.height() * 0.3));
    const qsizetype drawnCount = state.numbers.size();
    painter.drawText(geometry.count, Qt::AlignCenter, countCaption(drawnCount));
}

void paintSide(QPainter &painter, const HallBoardGeometry &geometry, const HallBoardState &state,
               DigitSprites &sprites)
{
    const int last = state.numbers.isEmpty() ? 0 : state.numbers.last();

    // The prize being played.
    painter.setPen(QColor(caption));
    painter.setFont(boardFont(geometry.prize.height() * 0.42));
    QString prizeText;
    if (state.gameOver)
        prizeText = QStringLiteral("Partita conclusa");
    else if (!state.prize.isEmpty())
        prizeText = QStringLiteral("Si gioca: %1").arg(state.prize.toUpper());
    painter.drawText(geometry.prize, Qt::AlignCenter, prizeText);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(last ? cellDrawn : cellIdle));
    const qreal radius = lastNumberRadius(geometry);
    painter.drawRoundedRect(geometry.lastNumber, radius, radius);
    if (last)
        paintLastDigits(painter, geometry, last, sprites);
    paintPrevious(painter, geometry, state, sprites);
    paintCount(painter, geometry, state);
}

void preparePainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

} // namespace

void DigitSprites::draw(QPainter &painter, const QRectF &box, int number, const QFont &font, QRgb colour)
{
    const QString digits = QString::number(number);
    qreal width = 0;
    for (QChar digit : digits)
        width += sprite(font, colour, digit).advance;
    const QFontMetricsF metrics(font);
    qreal x = box.center().x() - width / 2;
    const int top = qRound(box.center().y() - metrics.height() / 2);
    for (QChar digit : digits) {
        const Sprite &glyph = sprite(font, colour, digit);
        painter.drawImage(QPoint(qRound(x), top), glyph.image);
        x += glyph.advance;
    }
}

void DigitSprites::prepare(const QFont &font, QRgb colour)
{
    for (char digit = '0'; digit <= '9'; ++digit)
        sprite(font, colour, QLatin1Char(digit));
}

const DigitSprites::Sprite &DigitSprites::sprite(const QFont &font, QRgb colour, QChar digit)
{
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(font.family()).arg(font.pixelSize()).arg(font.bold()).arg(colour).arg(digit);
    auto found = m_sprites.constFind(key);
    if (found != m_sprites.cend())
        return *found;
    const QFontMetricsF metrics(font);
    Sprite sprite;
    sprite.advance = metrics.horizontalAdvance(digit);
    sprite.image = QImage(qCeil(sprite.advance) + 1, qCeil(metrics.height()) + 1,
                          QImage::Format_ARGB32_Premultiplied);
    sprite.image.fill(Qt::transparent);
    QPainter painter(&sprite.image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(QColor(colour));
    painter.drawText(QPointF(0, metrics.ascent()), QString(digit));
    painter.end();
    return *m_sprites.insert(key, sprite);
}

void paintHallBoard(QPainter &painter, const QSize &size, const HallBoardState &state,
                    DigitSprites &sprites)
{
    const HallBoardGeometry geometry(size, state.sixBlocks);
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(background));
    preparePainter(painter);
    for (int number = 1; number <= 90; ++number)
        paintCell(painter, geometry, state, number, sprites);
    paintSide(painter, geometry, state, sprites);
}

QRegion HallBoardRenderer::render(const HallBoardState &state, const QSize &size)
{
    const bool whole = m_image.size() != size || state.sixBlocks != m_shown.sixBlocks || m_image.isNull();
    if (whole) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        const HallBoardGeometry geometry(size, state.sixBlocks);
        m_sprites.prepare(lastNumberFont(geometry.lastNumberPixelSize), textDrawn);
        QPainter painter(&m_image);
        paintHallBoard(painter, size, state, m_sprites);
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
        paintCell(painter, geometry, state, number, m_sprites);
        painter.restore();
        changed += slot;
    }
    const bool sideChanged = state.prize != m_shown.prize || state.gameOver != m_shown.gameOver
                             || state.numbers.isEmpty() != m_shown.numbers.isEmpty();
    if (sideChanged) {
        const QRect side = geometry.side.toAlignedRect();
        painter.fillRect(side, QColor(background));
        paintSide(painter, geometry, state, m_sprites);
        changed += side;
    } else if (state.numbers != m_shown.numbers) {
        // Inside the last number's box only the digits change: a plain
        // fill of its inside spares drawing the large rounded box again.
        const QRect inside = lastNumberInside(geometry);
        painter.fillRect(inside, QColor(cellDrawn));
        painter.save();
        painter.setClipRect(inside);
        paintLastDigits(painter, geometry, lastNow, m_sprites);
        painter.restore();
        const QRect previous = geometry.previous.toAlignedRect();
        const QRect count = geometry.count.toAlignedRect();
        painter.fillRect(previous, QColor(background));
        painter.fillRect(count, QColor(background));
        paintPrevious(painter, geometry, state, m_sprites);
        paintCount(painter, geometry, state);
        changed += inside;
        changed += previous;
        changed += count;
    }
    m_shown = state;
    return changed;
}

} // namespace tabellone
