#include "game/session.h"

#include "game/storecards.h"
#include "base/failure.h"

#include <QDir>
#include <QFileInfo>

namespace game {

Session::Session(Game game, GameFile file)
    : m_game(std::move(game)), m_file(std::move(file))
{
}

std::unique_ptr<Session> Session::start(GameSetup setup, const QString &gameFilePath)
{
    setup.storePath = QFileInfo(setup.storePath).absoluteFilePath();
    if (!setup.started.isValid())
        setup.started = QDateTime::currentDateTime();
    if (setup.prizes.isEmpty())
        throw Failure(QStringLiteral("Scegliete almeno un premio da giocare"));
    setup.storeSha256 = storecards::fileSha256(setup.storePath);
    CardTable cards = storecards::readCards(setup.storePath, setup.cards);
    if (cards.size() == 0) {
        throw Failure(QStringLiteral("Nessuna cartella dell'archivio è tra quelle in gioco (%1)")
                          .arg(setup.cards.text()));
    }
    const QString path = gameFilePath.isEmpty()
                             ? QFileInfo(setup.storePath).dir().absoluteFilePath(
                                   GameFile::defaultFileName(setup.started))
                             : gameFilePath;
    GameFile file = GameFile::create(path, setup);
    return std::unique_ptr<Session>(new Session(Game(setup, std::move(cards)), std::move(file)));
}

std::unique_ptr<Session> Session::resume(const QString &gameFilePath)
{
    GameFile file = GameFile::open(gameFilePath);
    const GameSetup setup = file.setup();
    if (storecards::fileSha256(setup.storePath) != setup.storeSha256) {
        throw Failure(QStringLiteral("L'archivio delle cartelle %1 è cambiato dall'inizio della partita: "
                                     "la partita non si può riprendere")
                          .arg(QDir::toNativeSeparators(setup.storePath)));
    }
    Game game(setup, storecards::readCards(setup.storePath, setup.cards));
    // The prizes follow from the numbers, so replaying them gives back the
    // very prizes the file records.
    for (const DrawnNumber &drawn : file.numbers())
        game.add(drawn.number, drawn.time);
    return std::unique_ptr<Session>(new Session(std::move(game), std::move(file)));
}

QList<Award> Session::add(int number, const QDateTime &time)
{
    if (!isGameNumber(number))
        throw Failure(QStringLiteral("Il numero %1 non è tra 1 e 90").arg(number));
    if (m_game.draw().contains(number)) {
        throw Failure(QStringLiteral("Il %1 è già stato estratto (estrazione n. %2)")
                          .arg(number).arg(m_game.draw().positionOf(number)));
    }
    m_file.recordNumber(m_game.draw().count() + 1, {number, time});
    const QList<Award> awards = m_game.add(number, time);
    m_file.recordAwards(awards);
    return awards;
}

int Session::undo(const QDateTime &time)
{
    const int extraction = m_game.draw().count();
    if (extraction == 0)
        throw Failure(QStringLiteral("Non è stato estratto nessun numero"));
    m_file.recordUndo(extraction, m_game.draw().last(), time);
    return m_game.undo();
}

Verdict Session::verify(int cardId, std::optional<Prize> prize, const QDateTime &time)
{
    QString sha;
    try {
        sha = storecards::fileSha256(m_game.setup().storePath);
    } catch (const Failure &) {
        // A store that cannot be read is a store that changed.
    }
    const Verdict verdict = m_game.verify(cardId, prize, sha);
    m_file.recordVerification(time, verdict);
    return verdict;
}

void Session::setPlaceAndNotes(const QString &place, const QString &notes)
{
    m_file.setPlaceAndNotes(place, notes);
}

void Session::conclude()
{
    m_file.setConcluded();
}

} // namespace game
