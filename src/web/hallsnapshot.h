#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the hall may see of the game, as the phones' page receives it. The
// owner of the game fills it; the phones' service only passes it on, so
// nothing of the game itself reaches the network.
namespace web {

// A prize given: its name as the hall reads it ("Cinquina"), the extraction
// and the number that settled it, and the cards that share it.
struct HallAward
{
    QString prize;
    int extraction = 0;
    int number = 0;
    QList<qint64> cards;       // card numbers, as the store gives them
    bool operator==(const HallAward &) const = default;
};

struct HallSnapshot
{
    QString game;            // names the game, so a page knows a new one began
    QList<int> drawn;        // in the order drawn
    QString prize;           // the prize in play, empty once all are given
    QList<HallAward> awards;
    QString smorfia;         // the name of the last number when the hall shows one
    bool sixBlocks = false;  // the hall's board as six blocks of fifteen
    bool operator==(const HallSnapshot &) const = default;
};

// One card of the game, as printed: the series, and the 27 cells row by row
// ("" for a blank), with whether it is among the cards in play.
struct CardView
{
    int number = 0;
    QString series;
    QStringList cells;
    bool inPlay = false;
};

// Finds a card by its number; nothing when the store has no such card. The
// service calls it in its own thread, so it must read only data of its own
// (a copy, or a shared pointer to the game's cards), never a model that the
// owner's thread changes.
using CardLookup = std::function<std::optional<CardView>(int cardNumber)>;

// "La cartella 1234 ha fatto cinquina: gridate!" for the last prize the card
// won in this state of the game; empty when it has won none.
QString cardPrizeSentence(int cardNumber, const HallSnapshot &snapshot);

// The state as the page reads it from /stato and from each live update:
// "partita", "estratti", "ultimo", "premio", "vincitori", "smorfia" and
// "tabellone", the board's geometry (rows, columns, blocks and where each
// number sits), so the page lays its board out by the same rule as the
// hall's. version counts the states published.
QByteArray snapshotJson(const HallSnapshot &snapshot, quint64 version);

// A card as /cartella/N gives it: "numero", "serie", "celle", "frase".
QByteArray cardJson(const CardView &card, const HallSnapshot &snapshot);

} // namespace web
