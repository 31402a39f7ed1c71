/*
 * Starts, reopens and drives one game together with its game file. The static constructors build a
 * Game from a setup and the cards read from the store, open or create the GameFile, and hand both
 * to the private constructor. Reopening a game replays the file's numbers into a fresh Game and
 * compares the awards it yields with those the file records. locateStore finds the store,
 * accepting only a file whose SHA-256 is the one the setup carries. During play, add changes the
 * game before the file and takes the number back if the write fails; undo writes the file before
 * the game; verify records every verdict, refusals included.
 */
#include "game/session.h"

#include "base/failure.h"
#include "game/evening.h"
#include "game/storecards.h"

#include <QDir>
#include <QFileInfo>

namespace game {

namespace {

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The store a game was played with: where the game recorded it, else a file
// of its name beside the game file (both carried to another computer on a
// USB stick), or the one given. Only a file with the recorded SHA-256 will do.
QString locateStore(const GameSetup &setup, const QString &gamePath, const QString &given, const QString &why)
{
    // The candidates are the given path alone when one is given; otherwise the recorded path, then
    // the file of the same name in the game file's folder, which is left out when it is the
    // recorded path itself.
    QStringList candidates;
    if (!given.isEmpty()) {
        candidates.append(QFileInfo(given).absoluteFilePath());
    } else {
        candidates.append(setup.storePath);
        const QString beside = QFileInfo(gamePath).dir().absoluteFilePath(QFileInfo(setup.storePath).fileName());
        if (beside != setup.storePath)
            candidates.append(beside);
    }
    // changed keeps the last candidate that exists but hashes differently, and unreadable keeps
    // the last hashing failure; the first match returns at once, so later candidates are never
    // hashed.
    QString changed;
    QString unreadable;
    for (const QString &candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        try {
            if (storecards::fileSha256(candidate) == setup.storeSha256)
                return candidate;
            changed = candidate;
        } catch (const Failure &failure) {
            unreadable = failure.message();
        }
    }
    // A file with another hash outweighs an unreadable one, which outweighs a missing one. With a
    // given path the message also names the recorded store and its hash. For example, recorded
    // store gone and an edited copy beside the game file gives the second message, naming that
    // copy.
    if (!changed.isEmpty() && !given.isEmpty()) {
        throw Failure(QStringLiteral("L'archivio delle cartelle %1 non è quello della partita: la partita si è giocata "
                                     "con l'archivio %2 (SHA-256 %3); %4")
                          .arg(nativePath(changed), nativePath(setup.storePath), setup.storeSha256, why));
    }
    if (!changed.isEmpty()) {
        throw Failure(QStringLiteral("L'archivio delle cartelle %1 non è quello della partita (è cambiato dall'inizio "
                                     "della partita): %2")
                          .arg(nativePath(changed), why));
    }
    if (!unreadable.isEmpty())
        throw Failure(QStringLiteral("%1: %2").arg(unreadable, why));
    // Reached only when no candidate exists; candidates.first() is then the given path or the
    // recorded one.
    if (!given.isEmpty())
        throw Failure(QStringLiteral("L'archivio delle cartelle %1 non si trova: %2").arg(nativePath(candidates.first()), why));
    throw Failure(QStringLiteral("L'archivio delle cartelle della partita (%1) non si trova, né accanto al file della "
                                 "partita: %2")
                      .arg(nativePath(candidates.first()), why));
}

// An evening's next game as it would start now, on the store found.
struct NextGame
{
    GameSetup setup;
    CardTable cards;
};

NextGame nextGame(const Evening &evening, const QString &eveningPath, const Plan &plan, bool sixBlocks,
                  const QDateTime &started)
{
    // The setup comes from the evening; its store path is then replaced by the file locateStore
    // accepts, searched at the recorded path and then beside the evening file, and the cards are
    // read from that same file.
    NextGame next{evening.gameSetup(plan, sixBlocks, started), {}};
    next.setup.storePath = locateStore(next.setup, eveningPath, {},
                                       QStringLiteral("una partita della serata si gioca solo con il suo archivio; "
                                                      "rimettetelo al suo posto"));
    next.cards = storecards::readCards(next.setup.storePath, next.setup.cards);
    return next;
}

} // namespace

Session::Session(Game game, GameFile file, QString storePath)
    : m_game(std::move(game)), m_file(std::move(file)), m_storePath(std::move(storePath))
{
}

std::unique_ptr<Session> Session::start(GameSetup setup, const QString &gameFilePath)
{
    // Made absolute so that the path recorded in the file does not depend on the current
    // directory.
    setup.storePath = QFileInfo(setup.storePath).absoluteFilePath();
    if (!setup.started.isValid())
        setup.started = QDateTime::currentDateTime();
    // Checked before the store is hashed or any file exists, so whatever it throws leaves nothing
    // on disk.
    setup.plan.check();
    // The hash is taken here and kept in the setup; every later resume or read accepts only a
    // store with these bytes.
    setup.storeSha256 = storecards::fileSha256(setup.storePath);
    CardTable cards = storecards::readCards(setup.storePath, setup.cards);
    // An empty table throws before the game file is created.
    if (cards.size() == 0) {
        throw Failure(QStringLiteral("Nessuna cartella dell'archivio è tra quelle in gioco (%1)").arg(setup.cards.text()));
    }
    const QString path = gameFilePath.isEmpty()
                             ? QFileInfo(setup.storePath).dir().absoluteFilePath(GameFile::defaultFileName(setup.started))
                             : gameFilePath;
    // GameFile::create comes last, so a failure in any earlier step leaves no file behind.
    Game game(setup, std::move(cards));
    GameFile file = GameFile::create(path, setup);
    return std::unique_ptr<Session>(new Session(std::move(game), std::move(file), setup.storePath));
}

std::unique_ptr<Session> Session::startInEvening(const QString &eveningPath, const Plan &plan, bool sixBlocks,
                                                 const QDateTime &started)
{
    // The evening is opened only to build the next setup; the file is opened again read-write
    // below to record the game.
    const std::unique_ptr<Evening> evening = Evening::open(eveningPath);
    NextGame next = nextGame(*evening, eveningPath, plan, sixBlocks, started);
    GameFile file = GameFile::open(eveningPath, GameFile::Access::ReadWrite);
    // The number the file gives, which is the evening's count read above
    // unless another window or numerella-tool started a game meanwhile.
    next.setup.number = file.addGame(next.setup);
    Game game(next.setup, std::move(next.cards));
    return std::unique_ptr<Session>(new Session(std::move(game), std::move(file), next.setup.storePath));
}

// The evening is opened read-only and no GameFile is opened, so nothing is written; the returned
// Game has not been numbered by the file.
Game Session::nextInEvening(const QString &eveningPath, const Plan &plan, bool sixBlocks, const QDateTime &started)
{
    const std::unique_ptr<Evening> evening = Evening::open(eveningPath, GameFile::Access::ReadOnly);
    NextGame next = nextGame(*evening, eveningPath, plan, sixBlocks, started);
    return Game(std::move(next.setup), std::move(next.cards));
}

std::unique_ptr<Session> Session::resume(const QString &gameFilePath, int game, const QString &storePath,
                                         const QString &withoutStore)
{
    return open(gameFilePath, game, storePath, Purpose::Resume, withoutStore);
}

std::unique_ptr<Session> Session::read(const QString &gameFilePath, int game, const QString &storePath,
                                       const QString &withoutStore)
{
    return open(gameFilePath, game, storePath, Purpose::Read, withoutStore);
}

std::unique_ptr<Session> Session::open(const QString &gameFilePath, int number, const QString &storePath, Purpose purpose,
                                       const QString &withoutStore)
{
    // Only resuming opens the file for writing; reading keeps it read-only throughout.
    GameFile file = GameFile::open(gameFilePath, purpose == Purpose::Resume ? GameFile::Access::ReadWrite
                                                                             : GameFile::Access::ReadOnly);
    if (file.gameCount() == 0)
        throw Failure(QStringLiteral("La serata %1 non ha ancora nessuna partita").arg(nativePath(file.path())));
    // Game 0 picks the first game not concluded, else the last one: with three games and the
    // second open, 2; with all three concluded, 3.
    if (number == 0) {
        number = file.gameCount();
        for (int candidate = 1; candidate <= file.gameCount(); ++candidate) {
            file.selectGame(candidate);
            if (!file.isConcluded()) {
                number = candidate;
                break;
            }
        }
    }
    // Selected here as well, since a number given by the caller never goes through the loop above.
    file.selectGame(number);
    const GameSetup setup = file.setup();
    // withoutStore, when given, replaces the closing words chosen by purpose.
    const QString store = locateStore(setup, file.path(), storePath,
                                      !withoutStore.isEmpty()     ? withoutStore
                                      : purpose == Purpose::Resume ? QStringLiteral("la partita non si può riprendere")
                                                                   : QStringLiteral("il verbale si fa solo con l'archivio con cui si è giocato"));
    // The cards come from the store found, whose hash locateStore has already matched.
    Game game(setup, storecards::readCards(store, setup.cards));
    // The awards follow from the numbers and the tie-breaks drawn, so the
    // replay gives back the very awards the file records; a file whose
    // records say otherwise has been changed.
    const TieBreakSource recorded = recordedTieBreaks(file.tieBreaks());
    // Any Failure from the replay is rethrown naming the game file, with the replay's message
    // kept.
    try {
        for (const DrawnNumber &drawn : file.numbers())
            game.add(drawn.number, drawn.time, recorded);
    } catch (const Failure &failure) {
        throw Failure(QStringLiteral("Il file della partita %1 non si rigioca con i suoi numeri: %2")
                          .arg(nativePath(file.path()), failure.message()));
    }
    // Files of format 1 skip this comparison; later formats must record exactly the replayed
    // awards and tie-breaks.
    if (file.format() > 1 && (game.awards() != file.awards() || game.tieBreaks() != file.tieBreaks())) {
        throw Failure(QStringLiteral("Il file della partita %1 è stato cambiato fuori da Numerella: i premi che "
                                     "registra non sono quelli dei suoi numeri")
                          .arg(nativePath(file.path())));
    }
    // Only a resumed game upgrades the file; a read never writes.
    if (purpose == Purpose::Resume)
        file.upgrade(game.awards(), game.tieBreaks());
    return std::unique_ptr<Session>(new Session(std::move(game), std::move(file), store));
}

Settlement Session::add(int number, const QDateTime &time, const TieBreakSource &tieBreaks)
{
    // The game takes the number first; recordNumber gets the new count, e.g. 19 after the
    // nineteenth number. If the write throws, the game gives the number back, so game and file
    // keep the same count.
    const Settlement settlement = m_game.add(number, time, tieBreaks);
    try {
        m_file.recordNumber(m_game.draw().count(), {number, time}, settlement);
    } catch (...) {
        m_game.undo();
        throw;
    }
    return settlement;
}

Withdrawal Session::undo(const QDateTime &time)
{
    const Draw &draw = m_game.draw();
    if (draw.count() == 0)
        throw Failure(QStringLiteral("Non è stato estratto nessun numero"));
    // The file records the extraction, the number, when it was drawn and when it was undone before
    // the game lets the number go; if this write throws, the game still holds it.
    m_file.recordUndo({draw.count(), draw.last(), draw.numbers().last().time, time});
    return m_game.undo();
}

Verdict Session::verify(CardId cardId, std::optional<Prize> prize, const QDateTime &time)
{
    // Checked before the store is hashed or anything is recorded.
    if (!isCardId(cardId))
        throw Failure(QStringLiteral("Numero di cartella non valido: %1").arg(QString::number(cardId)));
    Verdict verdict;
    // The store is hashed anew at every verification. A Failure from hashing or from Game::verify
    // becomes a refusal for the prize claimed, else the game's claimable prize, else the tombola.
    try {
        verdict = m_game.verify(cardId, prize, storecards::fileSha256(m_storePath));
    } catch (const Failure &failure) {
        // A store that went away cannot vouch for any card.
        verdict = refusal(cardId, prize.value_or(m_game.claimablePrize().value_or(Prize::Tombola)),
                          QStringLiteral("Verifica impossibile: l'archivio delle cartelle non si legge più (%1)")
                              .arg(failure.message()));
    }
    // Set after either branch, so each recorded verdict, refusals included, says how many numbers
    // it saw; the verbale uses this to void verdicts a later undo took numbers from.
    verdict.extractions = m_game.draw().count();
    m_file.recordVerification(time, verdict);
    return verdict;
}

void Session::setPlaceAndNotes(const QString &place, const QString &notes)
{
    m_file.setPlaceAndNotes(place, notes);
}

// Only the file is marked concluded; the game itself is unchanged.
void Session::conclude(const QDateTime &time)
{
    m_file.setConcluded(time);
}

} // namespace game
