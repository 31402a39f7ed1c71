#pragma once

#include "game/game.h"
#include "game/session.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace game {

// An award as the hall reads it.
struct HallAward
{
    QString title;             // "Seconda cinquina"
    QList<CardId> cards;       // the winning cards, in card order
    int extraction = 0;
    int number = 0;
    bool shared = false;
    bool byTieBreak = false;

    bool operator==(const HallAward &) const = default;
};

// What the hall sees of the game, as one value: nothing in it is for the
// organiser only. Every view of the hall (the board, the voice, the phones'
// page) draws from this and assembles nothing of its own.
struct HallState
{
    QString title;             // "Tombola di San Rocco, partita 2"; empty for a family game
    int gameNumber = 0;        // in the evening, from 1; 0 for a family game
    QList<int> numbers;        // in the order drawn
    int last = 0;              // the last number, 0 before the first
    NumberMask drawn;
    QString prize;             // in play: "Terno, il secondo di 2"; empty once every award is made
    QList<HallAward> awards;   // in the order made
    bool over = false;         // every award made
    bool sixBlocks = false;    // the board as six blocks of fifteen

    bool operator==(const HallState &) const = default;
};

// What the hall sees of a game; title names it in its evening (empty for a
// family game).
HallState hallState(const Game &game, const QString &title = {});

// The one game of the night that every view follows: the console, the hall's
// board, the voice and the phones' service are its observers and never
// reach into each other. It owns the game being played (none before the
// first number) and the setup being prepared for the next, and says what
// happened through its signals, each emitted once the change is on the disk:
//
//   a number:  numberDrawn, then tieBroken for each tie it caused, then
//              awardMade for each award in order, then gameEnded when it made
//              the last award, then stateChanged;
//   an undo:   numberTakenBack with the awards withdrawn, then stateChanged;
//   a start:   gameStarted (also when the first number starts it, before
//              numberDrawn), a resume gameResumed, then stateChanged;
//   a check:   verificationMade;
//   a new game prepared: gameClosed once the old one is set aside, then
//              setupChanged and stateChanged.
//
// Failures are thrown as Failure with nothing changed and nothing emitted.
class GameModel : public QObject
{
    Q_OBJECT

public:
    explicit GameModel(QObject *parent = nullptr);
    ~GameModel() override;

    // The setup of the next game. Throws Failure while a game is on.
    const GameSetup &setup() const { return m_setup; }
    void setSetup(const GameSetup &setup);
    // Where the next family game's file goes; empty puts it beside the store.
    void setGameFilePath(const QString &path);
    QString gameFilePath() const { return m_gameFilePath; }

    // Broken ties ask this for their numbers; by default the system's
    // cryptographic generator draws them. The console passes one that asks
    // the organiser for the numbers drawn from a real bag. It is asked before
    // the number enters the game, once for each tie the number causes, in
    // order, with the game as it was and nothing emitted yet; when it gives
    // up (throws Failure) the number is not drawn and nothing is written.
    void setTieBreakSource(TieBreakSource source) { m_tieBreaks = std::move(source); }

    bool hasGame() const { return m_session != nullptr; }
    // The game being played; null before the first number.
    const Session *session() const { return m_session.get(); }
    const Game *game() const { return m_session ? &m_session->game() : nullptr; }

    // Starts the prepared family game now; the first number does it otherwise.
    void start();
    // Starts the next game of an evening whose sales are closed.
    void startInEvening(const QString &eveningPath, const Plan &plan, bool sixBlocks = false);
    // Resumes a game file (game 0: the last one not concluded); refused
    // while a game is on.
    void resume(const QString &gameFilePath, int game = 0);

    Settlement draw(int number, const QDateTime &time = QDateTime::currentDateTime());
    // A number not drawn yet, each equally likely.
    int randomNumber() const;
    Withdrawal undo(const QDateTime &time = QDateTime::currentDateTime());
    Verdict verify(CardId cardId, std::optional<Prize> prize = std::nullopt,
                   const QDateTime &time = QDateTime::currentDateTime());
    void setPlaceAndNotes(const QString &place, const QString &notes);
    // Concludes the game and sets it aside: the next number starts a new
    // one with the setup prepared (the old one's, with a new start time).
    void close();

    // The prize a player would claim now (Game::claimablePrize); before the
    // first number, the first of the plan.
    std::optional<Prize> claimablePrize() const;
    HallState hallState() const;

signals:
    void setupChanged();
    void gameStarted();
    void gameResumed();
    void numberDrawn(int number, int extraction);
    void tieBroken(const game::TieBreak &tieBreak);
    void awardMade(const game::Award &award);
    void gameEnded();
    void numberTakenBack(int number, int extraction, const QList<game::Award> &withdrawn);
    void verificationMade(const game::Verdict &verdict);
    void gameClosed();
    void stateChanged();

private:
    void adopt(std::unique_ptr<Session> session);

    GameSetup m_setup;
    QString m_gameFilePath;
    TieBreakSource m_tieBreaks;
    std::unique_ptr<Session> m_session;
};

} // namespace game
