#pragma once

#include "game/cards.h"
#include "game/draw.h"
#include "game/prize.h"
#include "game/rules.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace game {

// What a game is played with, fixed when it starts.
struct GameSetup
{
    QString storePath;         // absolute
    QString storeSha256;       // of the store when the game started
    CardRanges cards;          // the cards in play
    QString series = QStringLiteral("A");
    QList<Prize> prizes = {Prize::Ambo, Prize::Terno, Prize::Quaterna, Prize::Cinquina,
                           Prize::Tombola};
    QDateTime started;
    bool sixBlocks = false;    // the hall's board as six blocks of fifteen
};

// A prize given, with every card that met it on the same number: more than
// one card is a shared prize.
struct Award
{
    Prize prize = Prize::Ambo;
    int extraction = 0;
    int number = 0;
    QList<CardWin> winners;
};

// The rules of the night over the cards in play.
//
// Prizes are played one at a time in the order chosen. The prize being
// played goes to every card that meets it first; cards that meet it on the
// same number share it. Then the next prize is played at once, so a number
// may settle more than one prize. The tombolino goes to the cards that
// complete all their numbers after the tombola was won.
class Game
{
public:
    Game(GameSetup setup, CardTable cards);

    const GameSetup &setup() const { return m_setup; }
    const CardTable &cards() const { return m_cards; }
    const Draw &draw() const { return m_draw; }
    const QList<Award> &awards() const { return m_awards; }

    // Adds a drawn number and returns the prizes it settled. Throws Failure
    // for a number outside 1 to 90 or one already drawn.
    QList<Award> add(int number, const QDateTime &time);
    // Takes back the last number and the prizes it settled; returns the number.
    int undo();

    // The prize being played; nothing once every prize is given.
    std::optional<Prize> currentPrize() const;
    bool isOver() const { return !currentPrize(); }
    // The extraction that gave the tombola, 0 while nobody has it.
    int tombolaExtraction() const;

    // The verdict on a card for a prize (the one being played when none is
    // named). storeSha256 is the store as it is now: a changed store, a card
    // outside the cards in play or missing from the store, or a card number
    // the store repeats give a refusal instead of a verdict.
    Verdict verify(int cardId, std::optional<Prize> prize, const QString &storeSha256) const;

private:
    QList<Award> settle();

    GameSetup m_setup;
    CardTable m_cards;
    Draw m_draw;
    QList<Award> m_awards;
};

} // namespace game
