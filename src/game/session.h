#pragma once

#include "game/game.h"
#include "game/gamefile.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// A game being played and its file kept in step: every change goes to the
// file first, so what the board shows is always on the disk.
namespace game {

class Session
{
public:
    // Starts a game on the store's cards in play. gameFilePath empty puts the
    // game file beside the store under its default name.
    static std::unique_ptr<Session> start(GameSetup setup, const QString &gameFilePath = {});
    // Resumes a game file exactly where it stopped. Throws Failure when the
    // store is missing or changed since the game started.
    static std::unique_ptr<Session> resume(const QString &gameFilePath);

    const Game &game() const { return m_game; }
    const GameFile &file() const { return m_file; }

    // Throws Failure (nothing written) for a number outside 1 to 90 or one already drawn.
    QList<Award> add(int number, const QDateTime &time = QDateTime::currentDateTime());
    int undo(const QDateTime &time = QDateTime::currentDateTime());
    // The verdict, or refusal, on a card, recorded in the game file.
    Verdict verify(int cardId, std::optional<Prize> prize = std::nullopt,
                   const QDateTime &time = QDateTime::currentDateTime());

    void setPlaceAndNotes(const QString &place, const QString &notes);
    void conclude();

private:
    Session(Game game, GameFile file);

    Game m_game;
    GameFile m_file;
};

} // namespace game
