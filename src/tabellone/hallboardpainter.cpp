#include "tabellone/hallboardpainter.h"

#include "base/failure.h"
#include "game/boardgrid.h"
#include "web/qrcode.h"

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

namespace {

// What the board writes in its boxes keeps clear of their sides by this
// share of their width, so no glyph's overhang reaches them.
constexpr qreal textInset = 0.02;

// The ways worth trying to set a text on at most two lines: whole, and
// broken at the space that leaves its longer line the shortest.
QList<QStringList> lineBreaks(const QString &text, int maxLines, const QFontMetricsF &metrics)
{
    QList<QStringList> breaks{{text}};
    if (maxLines < 2)
        return breaks;
    qreal shortest = 0;
    for (qsizetype at = text.indexOf(u' '); at > 0; at = text.indexOf(u' ', at + 1)) {
        const QString first = text.left(at).trimmed();
        const QString second = text.mid(at + 1).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const qreal longer = qMax(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (breaks.size() == 1 || longer < shortest) {
            breaks = {{text}, {first, second}};
            shortest = longer;
        }
    }
    return breaks;
}

bool fitsIn(const QFont &font, const QStringList &lines, const QSizeF &box)
{
    const QFontMetricsF metrics(font);
    if (metrics.height() * lines.size() > box.height())
        return false;
    for (const QString &line : lines) {
        if (metrics.horizontalAdvance(line) > box.width() * (1 - 2 * textInset))
            return false;
    }
    return true;
}

// Lines centred in the box, one under the other.
void paintFitted(QPainter &painter, const QRectF &box, const FittedText &text, Qt::Alignment across)
{
    painter.setFont(text.font);
    const qreal lineHeight = QFontMetricsF(text.font).height();
    const qreal inset = box.width() * textInset;
    qreal top = box.center().y() - lineHeight * text.lines.size() / 2;
    // Never clipped: a text that did not fit would show cut, where it is
    // better seen too large.
    for (const QString &line : text.lines) {
        painter.drawText(QRectF(box.left() + inset, top, box.width() - 2 * inset, lineHeight),
                         across | Qt::AlignVCenter | Qt::TextDontClip, line);
        top += lineHeight;
    }
}

} // namespace

FittedText fitText(const QString &text, const QSizeF &box, qreal largestPixelSize, int maxLines)
{
    // Widths grow with the size of the font: measured once at 100 pixels,
    // each way of breaking the text says how large it can be, and the
    // largest is then checked at its own size, where hinting may widen it.
    const QFontMetricsF atHundred(boardFont(100));
    FittedText best{boardFont(1), {text}};
    qreal bestSize = 0;
    for (const QStringList &lines : lineBreaks(text, maxLines, atHundred)) {
        qreal widest = 0;
        for (const QString &line : lines)
            widest = qMax(widest, atHundred.horizontalAdvance(line));
        qreal size = qMin(largestPixelSize, box.height() / lines.size() * 100 / atHundred.height());
        if (widest > 0)
            size = qMin(size, box.width() * (1 - 2 * textInset) * 100 / widest);
        // Two lines only where they are clearly larger than one.
        if (size > bestSize * 1.02) {
            bestSize = size;
            best.lines = lines;
        }
    }
    int pixels = qMax(1, qRound(bestSize));
    best.font = boardFont(pixels);
    while (pixels > 1 && !fitsIn(best.font, best.lines, box))
        best.font = boardFont(--pixels);
    return best;
}

HallBoardGeometry::HallBoardGeometry(const QSize &size, bool sixBlocks)
    : HallBoardGeometry(size, sixBlocks, false, false, false)
{
}

HallBoardGeometry::HallBoardGeometry(const QSize &size, const HallBoardState &state)
    : HallBoardGeometry(size, state.game.sixBlocks, !state.game.title.isEmpty(), !state.smorfia.isEmpty(),
                        !state.joinUrl.isEmpty())
{
}

HallBoardGeometry::HallBoardGeometry(const QSize &size, bool sixBlocks, bool withTitle, bool withSmorfia,
                                     bool withJoin)
    : m_sixBlocks(sixBlocks)
{
    const qreal width = size.width();
    const qreal height = size.height();
    const qreal margin = height * 0.03;

    // The last number takes the right part, as wide as its digits need: on
    // a 16:9 screen that is 40% of the width, on a 4:3 projector more, and
    // the grid on the left gives up what the digits take.
    const qreal fullLastHeight = height * 0.5;
    const QFontMetricsF metrics(lastNumberFont(100));
    const qreal widthAtOnePixel = metrics.horizontalAdvance(QStringLiteral("88")) / 100;
    const qreal wantedPixelSize = fullLastHeight * 0.98;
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

    // The title and the smorfia are lines of text with a small gap each,
    // taken out of the last number's box alone.
    const qreal gap = height * 0.01;
    const qreal titleHeight = height * 0.06;
    const qreal smorfiaHeight = height * 0.09;
    const qreal addressHeight = height * 0.045;
    const qreal lastHeight = fullLastHeight - (withTitle ? titleHeight + gap : 0)
                             - (withSmorfia ? smorfiaHeight + gap : 0);

    const QRectF panel = side.adjusted(0, margin, -margin, -margin);
    if (withTitle)
        title = QRectF(panel.left(), panel.top(), panel.width(), titleHeight);
    prize = QRectF(panel.left(), withTitle ? title.bottom() + gap : panel.top(), panel.width(), height * 0.10);
    lastNumber = QRectF(panel.left(), prize.bottom() + gap, panel.width(), lastHeight);
    // Digits of at least a third of the screen's height, as wide as "88"
    // allows: the hall reads them from twenty metres.
    lastNumberPixelSize = qMin(lastNumber.height() * 0.98, lastNumber.width() * 0.94 / widthAtOnePixel);
    if (withSmorfia)
        smorfia = QRectF(panel.left(), lastNumber.bottom() + gap, panel.width(), smorfiaHeight);
    const qreal aboveLast = withSmorfia ? smorfia.bottom() : lastNumber.bottom();
    previous = QRectF(panel.left(), aboveLast + height * 0.03, panel.width(), height * 0.13);
    count = QRectF(panel.left(), previous.bottom() + height * 0.02, panel.width(),
                   panel.bottom() - previous.bottom() - height * 0.02);
    if (withJoin) {
        // The code and its address under it share the room of the previous
        // numbers and the count, which give up their width to the code.
        joinAddress = QRectF(panel.left(), panel.bottom() - addressHeight, panel.width(), addressHeight);
        const qreal codeSide = qMin(joinAddress.top() - gap - previous.top(), panel.width() * 0.4);
        joinCode = QRectF(panel.right() - codeSide, joinAddress.top() - gap - codeSide, codeSide, codeSide);
        previous.setRight(joinCode.left() - margin);
        // Narrower, the previous numbers' circles are lower too: the count
        // takes what they leave.
        previous.setHeight(qMin(previous.height(), previous.width() / previousShown * 0.86));
        count = QRectF(panel.left(), previous.bottom() + height * 0.02, previous.width(),
                       joinAddress.top() - gap - previous.bottom() - height * 0.02);
    }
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
    const bool drawn = state.game.drawn.contains(number);
    const qreal radius = geometry.cellSize * 0.12;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(drawn ? cellDrawn : cellIdle));
    painter.drawRoundedRect(geometry.cell(number), radius, radius);
    if (state.game.last == number) {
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
    const QList<int> &numbers = state.game.numbers;
    const qsizetype shown = qMin<qsizetype>(previousShown, qMax<qsizetype>(0, numbers.size() - 1));
    const qreal slot = geometry.previous.width() / previousShown;
    const qreal small = qMin(slot * 0.86, geometry.previous.height());
    const QFont previousFont = boardFont(small * 0.48);
    for (qsizetype i = 0; i < shown; ++i) {
        const int number = numbers.at(numbers.size() - 2 - i);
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
    paintFitted(painter, geometry.count,
                fitText(countCaption(state.game.numbers.size()), geometry.count.size(), geometry.count.height() * 0.3, 2),
                Qt::AlignHCenter);
}

void paintSmorfia(QPainter &painter, const HallBoardGeometry &geometry, const HallBoardState &state)
{
    if (state.smorfia.isEmpty())
        return;
    painter.setPen(QColor(caption));
    paintFitted(painter, geometry.smorfia,
                fitText(state.smorfia, geometry.smorfia.size(), geometry.smorfia.height() * 0.7, 2),
                Qt::AlignHCenter);
}

// The phones' address as a code to frame and as text to type, each module
// of the code a square of whole pixels: smoothed or spread unevenly, its
// edges blur and a phone across the hall reads nothing.
void paintJoin(QPainter &painter, const HallBoardGeometry &geometry, const HallBoardState &state)
{
    if (state.joinUrl.isEmpty())
        return;
    QImage code;
    try {
        code = web::qrCodeImage(state.joinUrl);
    } catch (const Failure &) {
        // An address too long for a code is still written out below.
    }
    if (!code.isNull()) {
        const int scale = qMax(1, int(geometry.joinCode.width() / code.width()));
        const QSize shown = code.size() * scale;
        const QPoint at(qRound(geometry.joinCode.right()) - shown.width(),
                        qRound(geometry.joinCode.center().y() - shown.height() / 2.0));
        painter.drawImage(at, code.scaled(shown, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    painter.setPen(QColor(caption));
    paintFitted(painter, geometry.joinAddress,
                fitText(state.joinUrl, geometry.joinAddress.size(), geometry.joinAddress.height() * 0.7, 1),
                Qt::AlignRight);
}

void paintSide(QPainter &painter, const HallBoardGeometry &geometry, const HallBoardState &state,
               DigitSprites &sprites)
{
    const int last = state.game.last;

    painter.setPen(QColor(caption));
    if (!state.game.title.isEmpty())
        paintFitted(painter, geometry.title,
                    fitText(state.game.title, geometry.title.size(), geometry.title.height() * 0.6, 1),
                    Qt::AlignHCenter);

    // The prize being played.
    QString prizeText;
    if (state.game.over)
        prizeText = QStringLiteral("Partita conclusa");
    else if (!state.game.prize.isEmpty())
        prizeText = QStringLiteral("Si gioca: %1").arg(state.game.prize.toUpper());
    if (!prizeText.isEmpty())
        paintFitted(painter, geometry.prize, fitText(prizeText, geometry.prize.size(), geometry.prize.height() * 0.42, 2),
                    Qt::AlignHCenter);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(last ? cellDrawn : cellIdle));
    const qreal radius = lastNumberRadius(geometry);
    painter.drawRoundedRect(geometry.lastNumber, radius, radius);
    if (last)
        paintLastDigits(painter, geometry, last, sprites);
    paintSmorfia(painter, geometry, state);
    paintPrevious(painter, geometry, state, sprites);
    paintCount(painter, geometry, state);
    paintJoin(painter, geometry, state);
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
    const HallBoardGeometry geometry(size, state);
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(background));
    preparePainter(painter);
    for (int number = 1; number <= 90; ++number)
        paintCell(painter, geometry, state, number, sprites);
    paintSide(painter, geometry, state, sprites);
}

QRegion HallBoardRenderer::render(const HallBoardState &state, const QSize &size)
{
    const bool whole = m_image.size() != size || state.game.sixBlocks != m_shown.game.sixBlocks || m_image.isNull();
    const HallBoardGeometry geometry(size, state);
    if (whole) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_sprites.prepare(lastNumberFont(geometry.lastNumberPixelSize), textDrawn);
        QPainter painter(&m_image);
        paintHallBoard(painter, size, state, m_sprites);
        m_shown = state;
        return QRegion(QRect(QPoint(0, 0), size));
    }

    // A new number changes its cell, the cell of the number before it (its
    // ring goes) and the side panel: only those are drawn again.
    const game::HallState &now = state.game;
    const game::HallState &before = m_shown.game;
    QRegion changed;
    QPainter painter(&m_image);
    preparePainter(painter);
    for (int number = 1; number <= 90; ++number) {
        const bool stateChanged = now.drawn.contains(number) != before.drawn.contains(number);
        const bool ringChanged = (number == before.last || number == now.last) && before.last != now.last;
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
    // The extras coming or going move the parts of the panel.
    const bool sideChanged = now.prize != before.prize || now.over != before.over
                             || now.numbers.isEmpty() != before.numbers.isEmpty() || now.title != before.title
                             || state.smorfia.isEmpty() != m_shown.smorfia.isEmpty()
                             || state.joinUrl != m_shown.joinUrl;
    if (sideChanged) {
        const QRect side = geometry.side.toAlignedRect();
        painter.fillRect(side, QColor(background));
        paintSide(painter, geometry, state, m_sprites);
        changed += side;
    } else {
        if (now.numbers != before.numbers) {
            // Inside the last number's box only the digits change: a plain
            // fill of its inside spares drawing the large rounded box again.
            const QRect inside = lastNumberInside(geometry);
            painter.fillRect(inside, QColor(cellDrawn));
            painter.save();
            painter.setClipRect(inside);
            paintLastDigits(painter, geometry, now.last, m_sprites);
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
        if (state.smorfia != m_shown.smorfia) {
            const QRect smorfia = geometry.smorfia.toAlignedRect();
            painter.fillRect(smorfia, QColor(background));
            paintSmorfia(painter, geometry, state);
            changed += smorfia;
        }
    }
    m_shown = state;
    return changed;
}

} // namespace tabellone
