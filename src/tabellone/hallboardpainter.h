#pragma once

#include "game/gamemodel.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace tabellone {

// What the hall sees: nothing in it is for the organiser only.
struct HallBoardState
{
    game::HallState game;   // from game::GameModel::hallState()
    QString smorfia;        // the last number's smorfia name, shown under it when not empty
    QString joinUrl;        // the phones' address: when not empty, its QR code and the address are shown

    bool operator==(const HallBoardState &) const = default;
};

// Where each part of the board goes in a picture of the given size, so the
// painting and its tests agree on one geometry. The grid never moves for
// the extras: the game's title and the smorfia take their room from the
// last number's box, which stays as large as they leave it, and the
// phones' code takes its own from the previous numbers and the count.
//
//   side panel:  [title]               only with a title
//                [prize]
//                [last number]
//                [smorfia]             only with a smorfia name
//                [previous | QR code]  the code only with an address
//                [count    | QR code]
//                [address]
struct HallBoardGeometry
{
    // The board with none of the extras.
    HallBoardGeometry(const QSize &size, bool sixBlocks);
    // The board with room for the extras the state shows.
    HallBoardGeometry(const QSize &size, const HallBoardState &state);

    QRectF cell(int number) const;   // 1 to 90
    QRectF side;                     // the panel right of the grid, whole height
    QRectF title;                    // "Tombola di San Rocco, partita 2"; empty without a title
    QRectF prize;                    // "Si gioca: CINQUINA"
    QRectF lastNumber;               // the box of the last number
    qreal lastNumberPixelSize = 0;   // font size of the last number, in pixels
    QRectF smorfia;                  // the last number's name; empty without one
    QRectF previous;                 // the row of previous numbers
    QRectF count;                    // "31 numeri estratti"
    QRectF joinCode;                 // the square the QR code is drawn in; empty without an address
    QRectF joinAddress;              // the address, under the QR code; empty without one
    qreal cellSize = 0;

private:
    HallBoardGeometry(const QSize &size, bool sixBlocks, bool withTitle, bool withSmorfia, bool withJoin);

    QPointF m_gridOrigin;
    qreal m_step = 0;
    qreal m_blockGap = 0;
    bool m_sixBlocks = false;
};

// A text as large as its box lets it be, up to a size: on one line, or
// broken between words on two when that makes it larger. Never cut: the
// whole text is in the lines.
struct FittedText
{
    QFont font;
    QStringList lines;
};
FittedText fitText(const QString &text, const QSizeF &box, qreal largestPixelSize, int maxLines);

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
