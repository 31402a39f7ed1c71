#pragma once

#include "game/cards.h"
#include "game/draw.h"
#include "game/plan.h"
#include "game/prize.h"
#include "game/rules.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace game {

// What a game is played with, fixed when it starts.
struct GameSetup
{
    QString storePath;         // absolute
    QString storeSha256;       // of the store when the game started
    CardRanges cards;          // the cards in play, as printed
    // An evening's cards sold when its sales closed: the other cards in play
    // are void and win nothing. None for a family game: every card counts.
    std::optional<CardSet> sold;
    QString series = QStringLiteral("A");
    Plan plan = Plan::ofPrizes({Prize::Ambo, Prize::Terno, Prize::Quaterna, Prize::Cinquina, Prize::Tombola});
    QDateTime started;
    bool sixBlocks = false;    // the hall's board as six blocks of fifteen
    int number = 0;            // the game's number in its evening, from 1; 0 for a family game
};

// An award made: one card, or several sharing it. Awards of a line are
// numbered from 1 in the order they are made (ordinal). A tie that the plan
// shares when more cards met it than awards were left makes one award that
// takes all those awards (count) and names every card.
struct Award
{
    int line = 0;              // in the plan
    int ordinal = 1;
    int count = 1;
    Prize prize = Prize::Ambo;
    int extraction = 0;        // the number that made it
    int number = 0;
    QList<CardWin> winners;    // in card order
    bool byTieBreak = false;

    bool isShared() const { return winners.size() > 1; }
    bool operator==(const Award &) const = default;
};

// What the hall and the verbale call an award: "Cinquina" on a line of one,
// "Seconda cinquina" on a longer one, "Seconda e terza cinquina" for a
// shared tie that took two.
QString awardTitle(const Award &award, const Plan &plan);
// "la seconda", "la seconda e la terza": the awards of its line it took.
QString awardOrdinals(const Award &award);

// What the hall reads of the prize in play: "Terno, il secondo di 2" for
// the next award of a line with `made` of its awards made; "Cinquina" for a
// line of one award.
QString prizeInPlayText(const PlanLine &line, int made);

// A tie broken by a separate draw: one number for each tied card, in card
// order; the highest numbers win.
struct TieBreak
{
    int extraction = 0;
    int line = 0;
    int ordinal = 1;           // the first award at stake
    int awards = 1;            // how many were at stake
    Prize prize = Prize::Ambo;
    QList<CardId> cards;       // tied, in card order
    QList<int> numbers;        // drawn for each card, in the same order
    QList<CardId> winners;     // highest number first

    bool operator==(const TieBreak &) const = default;
};

// What a tie-break source is asked for.
struct TieBreakRequest
{
    Prize prize = Prize::Ambo;
    int line = 0;
    int ordinal = 1;
    int awards = 1;
    int lineAwards = 1;        // awards of the line in the plan
    int extraction = 0;
    int number = 0;
    QList<CardId> cards;       // in card order
    // The numbers come from 1 to highest, each at most once: 90 as in the
    // bag, more only when more cards than that are tied.
    int highest = highestNumber;

    // "Spareggio per la seconda cinquina tra le cartelle 5, 9 e 12".
    QString title() const;
};

// Gives one number for each tied card, in the order of request.cards. It
// may throw Failure to give up: the number that caused the tie is then not
// drawn at all.
using TieBreakSource = std::function<QList<int>(const TieBreakRequest &request)>;

// Numbers from the system's cryptographic generator, without repeats.
QList<int> systemTieBreak(const TieBreakRequest &request);
// The tie-breaks recorded in a game file, given back as they were drawn;
// a request that none of them answers throws Failure.
TieBreakSource recordedTieBreaks(const QList<TieBreak> &recorded);

// What one number settled, in the order it happened.
struct Settlement
{
    QList<Award> awards;
    QList<TieBreak> tieBreaks;
};

// What taking back the last number withdrew.
struct Withdrawal
{
    int number = 0;
    int extraction = 0;
    QList<Award> awards;
    QList<TieBreak> tieBreaks;
};

// The rules of the night over the cards in play.
//
// The category in play is that of the first plan line with awards left. When
// k cards meet it on one number and r awards of it are left: with k <= r each
// card gets an award; with more, the line's tie rule decides: the r awards
// are shared among the k cards, or a tie-break draw ranks them and the first
// r get one each. A line whose awards are gone brings the next into play at
// once; a category that comes into play already met goes to the cards that
// met it first (the earliest completing extraction), group by group, until
// its awards run out. One number may so settle several awards and lines.
// Void cards (not sold) and cards with a cell that is no number win nothing.
//
// The game is a function of the setup, the cards, the numbers in order and
// the tie-breaks drawn: replaying them gives back the very same awards.
class Game
{
public:
    // Throws Failure for a plan that cannot be played.
    Game(GameSetup setup, CardTable cards);

    const GameSetup &setup() const { return m_setup; }
    const CardTable &cards() const { return m_cards; }
    const Draw &draw() const { return m_draw; }
    const QList<Award> &awards() const { return m_awards; }
    const QList<TieBreak> &tieBreaks() const { return m_tieBreaks; }

    // Adds a drawn number and returns what it settled. Throws Failure, with
    // nothing changed, for a number outside 1 to 90, one already drawn, or a
    // tie-break the source gave up or answered wrongly; whatever else the
    // source throws also leaves the game as it was. Without a source, ties
    // are broken by systemTieBreak.
    Settlement add(int number, const QDateTime &time, const TieBreakSource &tieBreaks = {});
    // Takes back the last number, its awards and its tie-breaks. Throws
    // Failure when no number is drawn.
    Withdrawal undo();

    // The plan line in play, -1 once every award is made.
    int lineInPlay() const;
    std::optional<Prize> currentPrize() const;
    bool isOver() const { return lineInPlay() < 0; }
    // Awards of a line made so far, counting each award a shared tie took.
    int awardsMade(int line) const;
    // "Terno, il secondo di 2"; "Cinquina" for a line of one award; empty
    // once every award is made.
    QString prizeInPlayText() const;

    // The prize a player would claim now: the category of the awards the
    // last number made, until the next number; otherwise the one in play;
    // the last of the plan once all are made.
    std::optional<Prize> claimablePrize() const;
    // The awards the last number made.
    QList<Award> lastAwards() const;

    // A card wins one full-card award at most, so the tombolino goes to the
    // first cards to complete the whole card among those that won no
    // tombola: the losers of a broken tombola tie, who completed it with the
    // same number, win it with that number; a shared tombola goes to every
    // card that completed it with that number, and the tombolino to the
    // next. True when the card, in play and able to win, won no full-card
    // award among the first `before` awards made.
    bool mayWinFullCard(CardId cardId, qsizetype before) const;
    // A card in play that wins nothing: not sold when the evening's sales
    // closed.
    bool isVoid(CardId cardId) const;
    // Cards in play with a cell that is no number from 1 to 90: they cannot
    // be checked, so they win nothing. In card order.
    QList<CardId> unplayableCards() const;

    // The verdict on a claim, judged against the game: who won which award,
    // when, and whether this card met it in time. With a prize named, the
    // claim of that prize. Without, "what has this card won?": the card is
    // judged for every prize still claimable, those the last number awarded
    // (in the order made) and then the one in play, and each one it won is
    // named; when it won none, the verdict says what it lacks for the prize
    // in play and who won the last award. storeSha256 is the store as it is
    // now: a changed store, a card outside the cards in play or missing from
    // the store, or a card that cannot be read give a refusal.
    Verdict verify(CardId cardId, std::optional<Prize> prize, const QString &storeSha256) const;

private:
    Settlement settle(const TieBreakSource &source);
    // Cards not yet winners of the line's category that meet it, grouped:
    // those that reached it with the last number, or those that met it
    // first when the line came into play on this number.
    QList<CardWin> nextGroup(int line, bool fresh) const;
    // Makes the awards of one group; returns how many awards it took.
    int awardGroup(int line, int left, QList<CardWin> group, const TieBreakSource &source, Settlement &out);
    QString goneText(int line) const;
    // The claim of one prize by a readable card in play (table index).
    Verdict judge(CardId cardId, int index, Prize prize) const;
    // The claim of whatever is claimable now.
    Verdict judgeClaimable(CardId cardId, int index) const;
    // "l'ultimo premio, la cinquina, è stato vinto dalla cartella 142
    // all'estrazione n. 18"; empty before the first award.
    QString lastWonText() const;

    GameSetup m_setup;
    CardTable m_cards;
    std::vector<bool> m_excluded;   // by table index: void or unreadable
    Draw m_draw;
    QList<Award> m_awards;
    QList<TieBreak> m_tieBreaks;
};

} // namespace game
