#pragma once

#include "game/numbermask.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QFont;
class QPainter;

namespace tabellone {

// What the hall sees: nothing in it is for the organiser only.
struct HallBoardState
{
    game::NumberMask drawn;
    QList<int> numbers;        // in the order drawn
    QString prize;             // "Cinquina", or empty once every prize is given
    bool sixBlocks = false;    // the six blocks of fifteen of a traditional board
    bool gameOver = false;
};

// Where each part of the board goes in a picture of the given size, so the
// painting and its tests agree on one geometry.
struct HallBoardGeometry
{
    explicit HallBoardGeometry(const QSize &size, bool sixBlocks);

    QRectF cell(int number) const;   // 1 to 90
    QRectF side;                     // the panel right of the grid, whole height
    QRectF lastNumber;               // the box of the last number
    qreal lastNumberPixelSize = 0;   // font size of the last number, in pixels
    QRectF previous;                 // the row of previous numbers
    QRectF count;                    // "31 numeri estratti"
    QRectF prize;                    // "Si gioca: CINQUINA"
    qreal cellSize = 0;

private:
    QPointF m_gridOrigin;
    qreal m_step = 0;
    qreal m_blockGap = 0;
    bool m_sixBlocks = false;
};

// How many numbers before the last one the board shows.
inline constexpr int previousShown = 5;

// "Nessun numero estratto", "1 numero estratto", "31 numeri estratti".
QString countCaption(qsizetype drawnCount);

// The font of the last number, at a size in pixels.
QFont lastNumberFont(qreal pixelSize);

// Digits drawn once per font, size and colour, then copied: Qt draws text
// above 64 pixels as outlines every time, and the board's numbers are all
// larger than that on a big screen.
class DigitSprites
{
public:
    // Draws a number centred in the box.
    void draw(QPainter &painter, const QRectF &box, int number, const QFont &font, QRgb colour);
    // Draws the ten digits ahead, so that no number waits for them later.
    void prepare(const QFont &font, QRgb colour);

private:
    struct Sprite
    {
        QImage image;
        qreal advance = 0;
    };
    const Sprite &sprite(const QFont &font, QRgb colour, QChar digit);

    QHash<QString, Sprite> m_sprites;
};

// The whole board; sprites keeps the digits from one call to the next.
void paintHallBoard(QPainter &painter, const QSize &size, const HallBoardState &state,
                    DigitSprites &sprites);

// Keeps the board drawn in an image and, for a new state, draws again only
// what changed: a new number costs two cells and the side panel, not ninety
// numbers in large type, so it shows within one frame even at 3840x2160.
class HallBoardRenderer
{
public:
    // Brings the image up to the state at that size; returns what changed.
    QRegion render(const HallBoardState &state, const QSize &size);
    const QImage &image() const { return m_image; }

private:
    QImage m_image;
    HallBoardState m_shown;
    DigitSprites m_sprites;
};

} // namespace tabellone
