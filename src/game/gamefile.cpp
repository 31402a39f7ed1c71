#include "game/gamefile.h"

#include "base/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

#include <sys/stat.h>

namespace game {

namespace {

constexpr char timeFormat[] = "yyyy-MM-ddTHH:mm:ss.zzz";

QString timeText(const QDateTime &time)
{
    return time.toString(QLatin1String(timeFormat));
}

QDateTime timeFromText(const QString &text)
{
    return QDateTime::fromString(text, QLatin1String(timeFormat));
}

[[noreturn]] void fail(const QString &path, const QSqlError &error)
{
    throw Failure(QStringLiteral("Errore nel file della partita %1: %2")
                      .arg(QDir::toNativeSeparators(path),
                           error.databaseText().isEmpty() ? error.text() : error.databaseText()));
}

} // namespace

GameFile::GameFile(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath())
{
    static std::atomic<int> files = 0;
    m_connection = QStringLiteral("numerella-game-file-%1").arg(++files);
}

GameFile::GameFile(GameFile &&other) noexcept
    : m_path(std::move(other.m_path)), m_connection(std::move(other.m_connection))
{
    other.m_connection.clear();
}

GameFile::~GameFile()
{
    if (m_connection.isEmpty())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool GameFile::isSameFile(const QString &a, const QString &b)
{
    struct stat first = {};
    struct stat second = {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0) {
        return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

GameFile GameFile::create(const QString &path, const GameSetup &setup)
{
    if (isSameFile(path, setup.storePath)) {
        throw Failure(QStringLiteral("La partita non si può scrivere nell'archivio delle cartelle: scegliete un altro file"));
    }
    if (QFileInfo::exists(path)) {
        throw Failure(QStringLiteral("Il file %1 esiste già: la partita va scritta in un file nuovo")
                          .arg(QDir::toNativeSeparators(path)));
    }
    GameFile file(path);
    file.openDatabase(true);
    file.inTransaction([&file, &setup] {
        file.exec(QStringLiteral("CREATE TABLE Partita (Chiave TEXT PRIMARY KEY, Valore TEXT)"));
        file.exec(QStringLiteral("CREATE TABLE Estrazioni (Progressivo INTEGER PRIMARY KEY, Numero INTEGER NOT NULL UNIQUE, Ora TEXT NOT NULL)"));
        file.exec(QStringLiteral("CREATE TABLE Annullati (Progressivo INTEGER, Numero INTEGER, Ora TEXT)"));
        file.exec(QStringLiteral("CREATE TABLE Premi (Premio TEXT, Progressivo INTEGER, Numero INTEGER, Cartella INTEGER, Riga INTEGER, NumeroFinale INTEGER, EstrazioneFinale INTEGER)"));
        file.exec(QStringLiteral("CREATE TABLE Verifiche (Ora TEXT, Cartella INTEGER, Premio TEXT, Valida INTEGER, Esito TEXT)"));
        file.setValue(QStringLiteral("formato"), QStringLiteral("1"));
        file.setValue(QStringLiteral("archivio"), setup.storePath);
        file.setValue(QStringLiteral("sha256"), setup.storeSha256);
        file.setValue(QStringLiteral("cartelle"), setup.cards.text());
        file.setValue(QStringLiteral("serie"), setup.series);
        file.setValue(QStringLiteral("premi"), prizeListText(setup.prizes));
        file.setValue(QStringLiteral("inizio"), timeText(setup.started));
        file.setValue(QStringLiteral("seiblocchi"), setup.sixBlocks ? QStringLiteral("1") : QStringLiteral("0"));
        file.setValue(QStringLiteral("conclusa"), QStringLiteral("0"));
    });
    return file;
}

GameFile GameFile::open(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        throw Failure(QStringLiteral("File della partita non trovato: %1").arg(QDir::toNativeSeparators(path)));
    }
    GameFile file(path);
    file.openDatabase(false);
    if (file.value(QStringLiteral("formato")) != u"1") {
        throw Failure(QStringLiteral("%1 non è un file di partita di Numerella")
                          .arg(QDir::toNativeSeparators(path)));
    }
    return file;
}

void GameFile::openDatabase(bool create)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!create)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READWRITE_NOCREATE"));
    if (!db.open())
        fail(m_path, db.lastError());
    // Another file chosen by mistake (a card store in WAL mode, say) is
    // refused before the journal setting below could rewrite its header.
    if (!create) {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM Partita")))
            throw Failure(QStringLiteral("%1 non è un file di partita di Numerella")
                              .arg(QDir::toNativeSeparators(m_path)));
    }
    // A number is on the disk, journal and all, before the board shows it.
    exec(QStringLiteral("PRAGMA synchronous = FULL"));
    exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

void GameFile::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(sql))
        fail(m_path, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(m_path, query.lastError());
}

void GameFile::inTransaction(const std::function<void()> &work)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        fail(m_path, db.lastError());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(m_path, error);
    }
}

QString GameFile::value(const QString &key) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT Valore FROM Partita WHERE Chiave = ?"));
    query.addBindValue(key);
    if (!query.exec())
        fail(m_path, query.lastError());
    return query.next() ? query.value(0).toString() : QString();
}

void GameFile::setValue(const QString &key, const QString &value)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO Partita (Chiave, Valore) VALUES (?, ?)"), {key, value});
}

GameSetup GameFile::setup() const
{
    GameSetup setup;
    setup.storePath = value(QStringLiteral("archivio"));
    setup.storeSha256 = value(QStringLiteral("sha256"));
    setup.cards = CardRanges::fromText(value(QStringLiteral("cartelle")));
    setup.series = value(QStringLiteral("serie"));
    setup.prizes = prizeListFromText(value(QStringLiteral("premi")));
    setup.started = timeFromText(value(QStringLiteral("inizio")));
    setup.sixBlocks = value(QStringLiteral("seiblocchi")) == u"1";
    return setup;
}

QList<DrawnNumber> GameFile::numbers() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT Numero, Ora FROM Estrazioni ORDER BY Progressivo")))
        fail(m_path, query.lastError());
    QList<DrawnNumber> numbers;
    while (query.next())
        numbers.append({query.value(0).toInt(), timeFromText(query.value(1).toString())});
    return numbers;
}

QString GameFile::place() const
{
    return value(QStringLiteral("luogo"));
}

QString GameFile::notes() const
{
    return value(QStringLiteral("note"));
}

bool GameFile::isConcluded() const
{
    return value(QStringLiteral("conclusa")) == u"1";
}

void GameFile::recordNumber(int extraction, const DrawnNumber &drawn)
{
    inTransaction([&] {
        exec(QStringLiteral("INSERT INTO Estrazioni (Progressivo, Numero, Ora) VALUES (?, ?, ?)"),
             {extraction, drawn.number, timeText(drawn.time)});
    });
}

void GameFile::recordUndo(int extraction, int number, const QDateTime &time)
{
    inTransaction([&] {
        exec(QStringLiteral("DELETE FROM Estrazioni WHERE Progressivo = ?"), {extraction});
        exec(QStringLiteral("DELETE FROM Premi WHERE Progressivo = ?"), {extraction});
        exec(QStringLiteral("INSERT INTO Annullati (Progressivo, Numero, Ora) VALUES (?, ?, ?)"),
             {extraction, number, timeText(time)});
    });
}

void GameFile::recordAwards(const QList<Award> &awards)
{
    if (awards.isEmpty())
        return;
    inTransaction([&] {
        for (const Award &award : awards) {
            for (const CardWin &win : award.winners) {
                exec(QStringLiteral("INSERT INTO Premi (Premio, Progressivo, Numero, Cartella, Riga, NumeroFinale, EstrazioneFinale) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {prizeKey(award.prize), award.extraction, award.number, win.cardId,
                      win.completion.row + 1, win.completion.number, win.completion.extraction});
            }
        }
    });
}

void GameFile::recordVerification(const QDateTime &time, const Verdict &verdict)
{
    inTransaction([&] {
        exec(QStringLiteral("INSERT INTO Verifiche (Ora, Cartella, Premio, Valida, Esito) VALUES (?, ?, ?, ?, ?)"),
             {timeText(time), verdict.cardId, prizeKey(verdict.prize), verdict.isValid() ? 1 : 0,
              verdict.text});
    });
}

QList<GameFile::Verification> GameFile::verifications() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT Ora, Cartella, Premio, Valida, Esito FROM Verifiche ORDER BY rowid")))
        fail(m_path, query.lastError());
    QList<Verification> result;
    while (query.next()) {
        result.append({timeFromText(query.value(0).toString()), query.value(1).toInt(),
                       query.value(2).toString(), query.value(3).toInt() != 0,
                       query.value(4).toString()});
    }
    return result;
}

void GameFile::setPlaceAndNotes(const QString &place, const QString &notes)
{
    inTransaction([&] {
        setValue(QStringLiteral("luogo"), place);
        setValue(QStringLiteral("note"), notes);
    });
}

void GameFile::setConcluded()
{
    inTransaction([&] { setValue(QStringLiteral("conclusa"), QStringLiteral("1")); });
}

QStringList GameFile::unfinishedGames(const QString &folder)
{
    QStringList unfinished;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.") + fileSuffix()}, QDir::Files, QDir::Time);
    for (const QFileInfo &info : files) {
        try {
            if (!open(info.absoluteFilePath()).isConcluded())
                unfinished.append(info.absoluteFilePath());
        } catch (const Failure &) {
            // Not a game file of ours, or unreadable: nothing to resume there.
        }
    }
    return unfinished;
}

QString GameFile::defaultFileName(const QDateTime &started)
{
    return QStringLiteral("partita-%1.%2").arg(started.toString(QStringLiteral("yyyyMMdd-HHmmss")), fileSuffix());
}

} // namespace game
