#pragma once

#include "game/game.h"
#include "game/gamefile.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// A game being played and its file kept in step: every change goes to the
// file first, in one transaction, so what the board shows is always on the
// disk.
namespace game {

class Session
{
public:
    // Starts a family game on the store's cards in play. gameFilePath empty
    // puts the game file beside the store under its default name. Throws
    // Failure, leaving no file, when the store cannot be read or the file
    // cannot be made.
    static std::unique_ptr<Session> start(GameSetup setup, const QString &gameFilePath = {});
    // Starts the next game of an evening whose sales are closed, on the cards
    // sold, with its own plan.
    static std::unique_ptr<Session> startInEvening(const QString &eveningPath, const Plan &plan, bool sixBlocks = false,
                                                   const QDateTime &started = QDateTime::currentDateTime());
    // The game startInEvening would start now, with nothing written: for
    // trying numbers on a copy before any is recorded.
    static Game nextInEvening(const QString &eveningPath, const Plan &plan, bool sixBlocks = false,
                              const QDateTime &started = QDateTime::currentDateTime());
    // Resumes a game exactly where it stopped: game 0 is a family game, or
    // an evening's last game not concluded (its last one when all are). The
    // store is the one the game recorded or, when that is gone, the file of
    // the same name beside the game file; storePath names another place.
    // Throws Failure when the store is missing or changed since the game
    // started, or the file does not replay to the awards it records.
    // withoutStore, when given, ends the failure for the store in the words
    // of the work asked for: what cannot be done without the game's store,
    // and what to do.
    static std::unique_ptr<Session> resume(const QString &gameFilePath, int game = 0, const QString &storePath = {},
                                           const QString &withoutStore = {});
    // The same for reading only (the verbale): nothing is written, not even
    // to the file's header.
    static std::unique_ptr<Session> read(const QString &gameFilePath, int game = 0, const QString &storePath = {},
                                         const QString &withoutStore = {});

    const Game &game() const { return m_game; }
    const GameFile &file() const { return m_file; }
    // The store the cards were read from: the recorded one, or where it was found.
    const QString &storePath() const { return m_storePath; }

    // Throws Failure (nothing written) for a number outside 1 to 90, one
    // already drawn, a tie-break given up, or a file that cannot be written;
    // whatever the tie-break source throws leaves game and file as they were.
    Settlement add(int number, const QDateTime &time = QDateTime::currentDateTime(),
                   const TieBreakSource &tieBreaks = {});
    Withdrawal undo(const QDateTime &time = QDateTime::currentDateTime());
    // The verdict, or refusal, on a claim, recorded in the game file. A
    // store that can no longer be read gives a refusal, never a verdict.
    Verdict verify(CardId cardId, std::optional<Prize> prize = std::nullopt,
                   const QDateTime &time = QDateTime::currentDateTime());

    void setPlaceAndNotes(const QString &place, const QString &notes);
    void conclude(const QDateTime &time = QDateTime::currentDateTime());

private:
    enum class Purpose { Resume, Read };
    Session(Game game, GameFile file, QString storePath);
    static std::unique_ptr<Session> open(const QString &gameFilePath, int game, const QString &storePath, Purpose purpose,
                                         const QString &withoutStore);

    Game m_game;
    GameFile m_file;
    QString m_storePath;
};

} // namespace game
