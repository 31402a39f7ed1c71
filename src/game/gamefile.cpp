#include "game/gamefile.h"

#include "base/failure.h"
#include "base/outputfile.h"
#include "store/databasetext.h"
#include "store/sqlitefile.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game {

// Everything loaded for one game. m_games holds each through a shared pointer, so a GameRecord
// reference taken from it is not moved when the list grows.
struct GameFile::GameRecord
{
    GameSetup setup;
    QString place;
    QString notes;
    // Mirrors the game's conclusa key; unfinishedGames looks for any game where this is false.
    bool concluded = false;
    // Invalid until the game is concluded; an invalid time is written as the empty text.
    QDateTime ended;
    // In extraction order: the entry at index i is extraction i + 1, the gapless numbering both
    // loaders insist on.
    QList<DrawnNumber> numbers;
    // Every number taken back, kept in the order of the undos after the number itself has left
    // numbers.
    QList<Undo> undos;
    // Consecutive rows of Premi for the same award merge here into one Award with several winners.
    QList<Award> awards;
    QList<TieBreak> tieBreaks;
    QList<Verification> verifications;
};

namespace {

// Milliseconds included; every time is written and read with this one pattern, and a text that
// does not parse back with it is taken as damage.
constexpr char timeFormat[] = "yyyy-MM-ddTHH:mm:ss.zzz";
// The format this code writes. A format 1 file can be read and upgraded, but inTransaction refuses
// to write to it.
constexpr int formatVersion = 2;
// Far above any night: a verification a minute for a week, a hundred games.
constexpr qint64 rowLimit = 200'000;
// Highest game number accepted in Partite; a row for a game above it is damage.
constexpr int maxGames = 1000;
// Ceiling on any amount in cents, whether read from a key-value text or from an integer column; it
// stays far below the qint64 range.
constexpr qint64 maxCents = 10'000'000'000'000;
// Reading a whole game file takes milliseconds; a file that takes longer is
// not one we wrote.
constexpr int readSeconds = 30;
// Texts we write are short; SQLite refuses any value longer than this, so a
// file holding a gigabyte in one cell cannot fill the memory.
constexpr int maxValueBytes = 1 << 20;
// How long a statement waits on another connection's lock before SQLite gives up with SQLITE_BUSY,
// which writeFailure reports as the file being in use by another program.
constexpr int busyMilliseconds = 5000;

// The first format: one game, a list of prizes.
constexpr const char *firstSchema[] = {
    "CREATE TABLE Partita (Chiave TEXT PRIMARY KEY, Valore TEXT)",
    "CREATE TABLE Estrazioni (Progressivo INTEGER PRIMARY KEY, Numero INTEGER NOT NULL UNIQUE, Ora TEXT NOT NULL)",
    "CREATE TABLE Annullati (Progressivo INTEGER, Numero INTEGER, Ora TEXT)",
    "CREATE TABLE Premi (Premio TEXT, Progressivo INTEGER, Numero INTEGER, Cartella INTEGER, Riga INTEGER, "
    "NumeroFinale INTEGER, EstrazioneFinale INTEGER)",
    "CREATE TABLE Verifiche (Ora TEXT, Cartella INTEGER, Premio TEXT, Valida INTEGER, Esito TEXT)",
};

// Serata holds the file's kind (a family game, an evening) and the
// evening's own values; Partite each game's; Riga in Premi is the row from
// 1, 0 for a full card; Posto in Spareggi the winner's rank, 0 for a card
// that lost.
constexpr const char *schema[] = {
    "CREATE TABLE Serata (Chiave TEXT PRIMARY KEY, Valore TEXT NOT NULL)",
    "CREATE TABLE Tagli (Cartelle INTEGER PRIMARY KEY, PrezzoCentesimi INTEGER NOT NULL)",
    "CREATE TABLE Vendite (Progressivo INTEGER PRIMARY KEY, Ora TEXT NOT NULL, Venditore TEXT NOT NULL, "
    "Prima INTEGER NOT NULL, Ultima INTEGER NOT NULL, ImportoCentesimi INTEGER NOT NULL, Reso INTEGER NOT NULL)",
    "CREATE TABLE Partite (Partita INTEGER NOT NULL, Chiave TEXT NOT NULL, Valore TEXT NOT NULL, "
    "PRIMARY KEY (Partita, Chiave))",
    "CREATE TABLE Piano (Partita INTEGER NOT NULL, Linea INTEGER NOT NULL, Premio TEXT NOT NULL, "
    "Quanti INTEGER NOT NULL, Beni TEXT NOT NULL, ValoreCentesimi INTEGER NOT NULL, Spareggio INTEGER NOT NULL, "
    "PRIMARY KEY (Partita, Linea))",
    "CREATE TABLE Estrazioni (Partita INTEGER NOT NULL, Progressivo INTEGER NOT NULL, Numero INTEGER NOT NULL, "
    "Ora TEXT NOT NULL, PRIMARY KEY (Partita, Progressivo), UNIQUE (Partita, Numero))",
    "CREATE TABLE Annullati (Partita INTEGER NOT NULL, Progressivo INTEGER NOT NULL, Numero INTEGER NOT NULL, "
    "OraEstrazione TEXT NOT NULL, Ora TEXT NOT NULL)",
    "CREATE TABLE Premi (Partita INTEGER NOT NULL, Progressivo INTEGER NOT NULL, Linea INTEGER NOT NULL, "
    "Ordine INTEGER NOT NULL, Quanti INTEGER NOT NULL, Spareggio INTEGER NOT NULL, Cartella INTEGER NOT NULL, "
    "Riga INTEGER NOT NULL, NumeroFinale INTEGER NOT NULL, EstrazioneFinale INTEGER NOT NULL)",
    "CREATE TABLE Spareggi (Partita INTEGER NOT NULL, Progressivo INTEGER NOT NULL, Linea INTEGER NOT NULL, "
    "Ordine INTEGER NOT NULL, Quanti INTEGER NOT NULL, Cartella INTEGER NOT NULL, Numero INTEGER NOT NULL, "
    "Posto INTEGER NOT NULL)",
    "CREATE TABLE Verifiche (Partita INTEGER NOT NULL, Ora TEXT NOT NULL, Estratti INTEGER NOT NULL, "
    "Cartella INTEGER NOT NULL, Premio TEXT NOT NULL, Valida INTEGER NOT NULL, Esito TEXT NOT NULL)",
};

// Every path shown in a message passes through here, so it appears with the platform's separators.
QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// An invalid time, such as an end not yet reached or sales not yet closed, becomes the empty text,
// which the readers accept only where mayBeEmpty is set.
QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QLatin1String(timeFormat)) : QString();
}

// For a file that is no database, or a database with neither a Serata nor a Partita table; unlike
// damaged, it does not suggest that the file was changed.
Failure notOurs(const QString &path)
{
    return Failure(QStringLiteral("%1 non è un file di partita di Numerella").arg(nativePath(path)));
}

// The failure for a file of a known kind whose contents break a rule the loader checks; reason
// names the rule that failed.
Failure damaged(const QString &path, const QString &reason)
{
    return Failure(QStringLiteral("Il file della partita %1 è danneggiato o è stato cambiato fuori da Numerella (%2): "
                                  "non si può usare")
                       .arg(nativePath(path), reason));
}

// SQLite's failure on a write, in Italian and with what to do.
Failure writeFailure(const QString &path, sqlite3 *db, int code)
{
    QString reason;
    // Masks the extended code to its primary code, so an extended I/O code such as
    // SQLITE_IOERR_WRITE lands in the SQLITE_IOERR case below.
    switch (code & 0xff) {
    case SQLITE_FULL:
        reason = QStringLiteral("il disco è pieno: liberate spazio o scegliete un'altra cartella");
        break;
    case SQLITE_CANTOPEN:
        reason = QStringLiteral("impossibile creare o aprire il file: controllate che la cartella esista e "
                                "che vi si possa scrivere, o scegliete un'altra cartella");
        break;
    case SQLITE_READONLY:
        reason = QStringLiteral("il file o la sua cartella sono di sola lettura: scegliete un'altra cartella");
        break;
    case SQLITE_IOERR:
        // Growing the log's index on a full disk fails as an I/O error.
        if (db && sqlite3_system_errno(db) == ENOSPC) {
            reason = QStringLiteral("il disco è pieno: liberate spazio o scegliete un'altra cartella");
            break;
        }
        reason = QStringLiteral("errore di scrittura sul disco: controllate il disco (una chiavetta tolta?) o "
                                "scegliete un'altra cartella");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        reason = QStringLiteral("il file è in uso da un altro programma (un'altra console aperta?)");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        reason = QStringLiteral("il file è danneggiato");
        break;
    default:
        // Codes with no wording of their own get the connection's last message when there is a
        // connection, otherwise SQLite's fixed text for the code, both passed through the store's
        // text helpers.
        reason = db ? store::sqliteText(db) : store::italianDatabaseText(QString::fromUtf8(sqlite3_errstr(code)));
    }
    return Failure(QStringLiteral("Errore nel file della partita %1: %2").arg(nativePath(path), reason));
}

// One prepared statement; its failures are the file's.
class Statement
{
public:
    // Prepares sql on db. A failure to prepare goes through failure(), so a damaged file reads as
    // damage and a locked or full disk as the disk's or another program's.
    Statement(sqlite3 *db, const QString &path, const QString &sql)
        : m_db(db), m_path(path)
    {
        // -1 has SQLite read the UTF-8 copy up to its terminating zero.
        const int result = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_statement, nullptr);
        if (result != SQLITE_OK)
            throw failure(result);
    }
    // Finalizing in the destructor releases the statement even when a later step throws.
    ~Statement() { sqlite3_finalize(m_statement); }
    // Not copyable: two copies would finalize the same statement twice.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are numbered from 1, as in SQLite. Returning *this lets an INSERT be prepared,
    // bound and run in one expression.
    Statement &bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    Statement &bind(int index, const QString &value)
    {
        const QByteArray text = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, because text is a local that dies
        // when bind returns; the explicit byte size means no terminating zero is needed.
        sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True for a row, false at the end.
    bool next()
    {
        // SQLITE_ROW and SQLITE_DONE are the only successes; any other code, SQLITE_INTERRUPT
        // included, goes through failure().
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result == SQLITE_DONE)
            return false;
        throw failure(result);
    }
    // Steps to the end and discards any rows; for statements whose effect is all that matters.
    void run()
    {
        while (next()) {
        }
    }
    // A whole number from min to max, stored as one: 12.7, "12" or
    // 4294967308 where a number 1 to 90 belongs are not what we wrote.
    qint64 integer(int column, qint64 min, qint64 max, const char *what) const
    {
        // The storage type is checked as well as the range, because sqlite3_column_int64 converts
        // text and real values: 12.7 would otherwise read as 12 and pass.
        const qint64 value = sqlite3_column_int64(m_statement, column);
        if (sqlite3_column_type(m_statement, column) != SQLITE_INTEGER || value < min || value > max)
            throw damaged(m_path, QStringLiteral("valore non valido in %1").arg(QLatin1String(what)));
        return value;
    }
    QString text(int column, const char *what) const
    {
        // Only a stored TEXT value passes; a NULL or a number in a text column is damage.
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            throw damaged(m_path, QStringLiteral("valore non valido in %1").arg(QLatin1String(what)));
        // Reads by byte count rather than up to a zero byte, so the text is taken exactly as long
        // as SQLite stored it.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }
    // mayBeEmpty lets an empty text stand for a time that was never known, such as the drawing
    // time of an undo carried over from the first format; without it, an empty text fails the
    // parse and is damage.
    QDateTime time(int column, const char *what, bool mayBeEmpty = false) const
    {
        const QString value = text(column, what);
        if (mayBeEmpty && value.isEmpty())
            return {};
        const QDateTime time = QDateTime::fromString(value, QLatin1String(timeFormat));
        if (!time.isValid())
            throw damaged(m_path, QStringLiteral("ora non valida in %1").arg(QLatin1String(what)));
        return time;
    }

private:
    Failure failure(int code) const
    {
        // A read that fails is damage; a write that fails is the disk's.
        if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
            return damaged(m_path, store::sqliteText(m_db));
        // SQLITE_INTERRUPT is what an interrupted statement returns; it is reported as a read that
        // takes too long.
        if ((code & 0xff) == SQLITE_INTERRUPT)
            return damaged(m_path, QStringLiteral("la lettura dura troppo"));
        return writeFailure(m_path, m_db, code);
    }

    // Not owned: the connection belongs to the GameFile or to expectedSchema, and must outlive the
    // statement.
    sqlite3 *m_db;
    QString m_path;
    sqlite3_stmt *m_statement = nullptr;
};

// Rows of a table, bounded: a file with more than any night makes is not ours.
class Rows : public Statement
{
public:
    // The limit is appended to the query text, so every sql given here must end where a LIMIT
    // clause can follow. Asking for rowLimit + 1 rows lets next() see one row too many and refuse
    // the file.
    Rows(sqlite3 *db, const QString &path, const QString &sql)
        : Statement(db, path, sql + QStringLiteral(" LIMIT %1").arg(QString::number(rowLimit + 1))), m_path(path)
    {
    }
    // Hides Statement::next, which is not virtual: the count applies only to calls made through a
    // Rows, as every loop here makes them.
    bool next()
    {
        if (!Statement::next())
            return false;
        if (++m_count > rowLimit)
            throw damaged(m_path, QStringLiteral("troppe righe"));
        return true;
    }

private:
    QString m_path;
    qint64 m_count = 0;
};

void execute(sqlite3 *db, const QString &path, const QString &sql)
{
    Statement(db, path, sql).run();
}

// The schema as SQLite records it, our statements made in memory: tables
// and the indexes SQLite makes for their keys, nothing else.
QStringList schemaRows(sqlite3 *db, const QString &path)
{
    QStringList rows;
    // Ordered by name, so the list compares equal to the expected one whatever order the objects
    // were created in; coalesce turns the NULL sql of automatic key indexes into an empty text,
    // which text() would otherwise refuse.
    Rows statement(db, path, QStringLiteral("SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema ORDER BY name"));
    while (statement.next()) {
        // Joining the four columns with | gives one string per object, so a renamed table, an
        // extra index or a changed column definition all make the lists differ.
        rows.append(statement.text(0, "sqlite_schema") + u'|' + statement.text(1, "sqlite_schema") + u'|'
                    + statement.text(2, "sqlite_schema") + u'|' + statement.text(3, "sqlite_schema"));
    }
    return rows;
}

// Builds the expected rows by running the same CREATE statements on a fresh in-memory database, so
// the comparison is against what the linked SQLite itself records, including its exact sql text
// and its names for automatic indexes.
template<size_t N>
QStringList expectedSchema(const char *const (&statements)[N])
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    QStringList rows;
    try {
        for (const char *sql : statements)
            execute(db, QStringLiteral(":memory:"), QString::fromLatin1(sql));
        rows = schemaRows(db, QStringLiteral(":memory:"));
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return rows;
}

// Accepts exactly 64 lowercase hexadecimal digits; an uppercase, shorter or padded digest is
// damage.
QString sha256Checked(const QString &value, const QString &path)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(value).hasMatch())
        throw damaged(path, QStringLiteral("impronta SHA-256 non valida"));
    return value;
}

// The same rule as Statement::time, for values that come from a key-value table rather than from a
// column of their own.
QDateTime timeChecked(const QString &value, const QString &path, bool mayBeEmpty = false)
{
    if (mayBeEmpty && value.isEmpty())
        return {};
    const QDateTime time = QDateTime::fromString(value, QLatin1String(timeFormat));
    if (!time.isValid())
        throw damaged(path, QStringLiteral("ora non valida"));
    return time;
}

// Only the texts 0 and 1, as setupValues writes them: any other text is damage rather than a
// silent false.
bool flagChecked(const QString &value, const QString &path)
{
    if (value != u"0" && value != u"1")
        throw damaged(path, QStringLiteral("valore non valido"));
    return value == u"1";
}

// The round trip through QString::number refuses a text that toLongLong accepts but this code
// would not have written: "05" parses to 5 but reads back as "5", so it is damage.
qint64 centsChecked(const QString &value, const QString &path)
{
    bool ok = false;
    const qint64 cents = value.toLongLong(&ok);
    if (!ok || cents < 0 || cents > maxCents || value != QString::number(cents))
        throw damaged(path, QStringLiteral("importo non valido"));
    return cents;
}

// The keys of a key-value table must be exactly these.
void keysChecked(const QMap<QString, QString> &values, QStringList required, const QString &path)
{
    // QMap::keys() comes back sorted, so sorting required makes the two lists comparable; a
    // missing, extra or repeated key makes them differ.
    QStringList keys = values.keys();
    std::sort(required.begin(), required.end());
    if (keys != required)
        throw damaged(path, QStringLiteral("voci inattese"));
}

// Runs a parser from the card or plan code and recasts its Failure as damage of this file, keeping
// its message as the reason; other exceptions pass through untouched. Checks with no result return
// 0 so the template still has a return type.
template<typename Parse>
auto parsedOrDamaged(const QString &path, Parse parse)
{
    try {
        return parse();
    } catch (const Failure &failure) {
        throw damaged(path, failure.message());
    }
}

// The exact key set of one game in Partite; only a game of an evening carries vendute, the cards
// sold.
QStringList gameKeys(bool evening)
{
    QStringList keys = {QStringLiteral("archivio"), QStringLiteral("sha256"),   QStringLiteral("cartelle"),
                        QStringLiteral("serie"),    QStringLiteral("ripetute"), QStringLiteral("inizio"),
                        QStringLiteral("seiblocchi"), QStringLiteral("conclusa"), QStringLiteral("luogo"),
                        QStringLiteral("note"),     QStringLiteral("fine")};
    if (evening)
        keys.append(QStringLiteral("vendute"));
    return keys;
}

// The exact key set of Serata in an evening file; a family game's Serata holds only formato and
// tipo.
QStringList eveningKeys()
{
    return {QStringLiteral("formato"),  QStringLiteral("tipo"),       QStringLiteral("titolo"),
            QStringLiteral("organizzatore"), QStringLiteral("luogo"),  QStringLiteral("date"),
            QStringLiteral("prefettura"), QStringLiteral("comune"),    QStringLiteral("funzionario"),
            QStringLiteral("prezzo"),   QStringLiteral("archivio"),   QStringLiteral("sha256"),
            QStringLiteral("serie"),    QStringLiteral("stampate"),   QStringLiteral("creata"),
            QStringLiteral("chiusura")};
}

// The Partite values of a game just started: conclusa 0 and an empty place, notes and end.
// writeGame overwrites those four from the record, so the same map serves a new game and an
// upgraded one.
QMap<QString, QString> setupValues(const GameSetup &setup)
{
    QMap<QString, QString> values;
    values.insert(QStringLiteral("archivio"), setup.storePath);
    values.insert(QStringLiteral("sha256"), setup.storeSha256);
    values.insert(QStringLiteral("cartelle"), setup.cards.text());
    values.insert(QStringLiteral("serie"), setup.series);
    // repeatWins is the only plan value kept among the keys; the plan's lines are written to
    // Piano.
    values.insert(QStringLiteral("ripetute"), setup.plan.repeatWins ? QStringLiteral("1") : QStringLiteral("0"));
    values.insert(QStringLiteral("inizio"), timeText(setup.started));
    values.insert(QStringLiteral("seiblocchi"), setup.sixBlocks ? QStringLiteral("1") : QStringLiteral("0"));
    values.insert(QStringLiteral("conclusa"), QStringLiteral("0"));
    values.insert(QStringLiteral("luogo"), QString());
    values.insert(QStringLiteral("note"), QString());
    values.insert(QStringLiteral("fine"), QString());
    if (setup.sold)
        values.insert(QStringLiteral("vendute"), setup.sold->text());
    return values;
}

} // namespace

// Keeps the path made absolute, so messages and later checks use the same full name whatever the
// working directory; nothing is opened yet.
GameFile::GameFile(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath())
{
}

// The moved-from file gives up its connection, so only this one closes it; sqlite3_close_v2 on a
// null connection does nothing.
GameFile::GameFile(GameFile &&other) noexcept
    : m_path(std::move(other.m_path)), m_db(std::exchange(other.m_db, nullptr)), m_writable(other.m_writable),
      m_format(other.m_format), m_evening(std::move(other.m_evening)), m_sales(std::move(other.m_sales)),
      m_salesClosed(std::move(other.m_salesClosed)), m_games(std::move(other.m_games)), m_selected(other.m_selected)
{
}

GameFile::~GameFile()
{
    // The last connection's close checkpoints the log into the file and
    // removes it.
    sqlite3_close_v2(m_db);
}

// Compares device and inode, so two names for one file count as the same. When either path cannot
// be examined, as for a file not yet created, it falls back to comparing absolute paths.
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

void GameFile::connect(Access access, bool immutable)
{
    // A URI lets a query option be appended; percent-encoding every byte except / keeps a path
    // holding ?, # or % from being read as a query or an escape.
    QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(m_path, "/"));
    // NOMUTEX opens the connection without SQLite's own locking between threads, so the connection
    // must not be used from two threads at once.
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (access == Access::ReadWrite) {
        flags |= SQLITE_OPEN_READWRITE;
    } else {
        flags |= SQLITE_OPEN_READONLY;
        // A file in WAL mode with no log beside it holds every change in
        // itself: read as immutable, SQLite makes no side files for it.
        if (immutable)
            uri += QStringLiteral("?immutable=1");
    }
    // The URI is passed as UTF-8, the encoding sqlite3_open_v2 expects.
    const int result = sqlite3_open_v2(uri.toUtf8().constData(), &m_db, flags, nullptr);
    // A failed open may still leave a connection in m_db; writeFailure reads its message, and the
    // destructor closes it.
    if (result != SQLITE_OK)
        throw writeFailure(m_path, m_db, result);
    // Only a ReadWrite connection may write; inTransaction refuses otherwise.
    m_writable = access == Access::ReadWrite;
    // Extended result codes give finer codes; every switch here masks them with 0xff back to the
    // primary code.
    sqlite3_extended_result_codes(m_db, 1);
    // Nothing the file holds runs: no trigger, no view, no function of the
    // schema, and the schema itself cannot be written through SQL.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, maxValueBytes);
    sqlite3_busy_timeout(m_db, busyMilliseconds);
}

GameFile GameFile::open(const QString &path, Access access)
{
    // An empty path would otherwise become the working directory once made absolute.
    if (path.isEmpty())
        throw Failure(QStringLiteral("Manca il nome del file della partita"));
    GameFile file(path);
    const std::optional<store::FileState> state = store::fileState(file.m_path);
    // fileState gives nothing on failure and leaves errno to tell why; errno 0 means the path
    // exists but is no regular file.
    if (!state) {
        if (errno == ENOENT)
            throw Failure(QStringLiteral("File della partita non trovato: %1").arg(nativePath(file.m_path)));
        if (errno != 0)
            throw Failure(QStringLiteral("Impossibile aprire %1: %2").arg(nativePath(file.m_path), base::systemErrorText(errno)));
        throw Failure(QStringLiteral("%1 non è un file normale").arg(nativePath(file.m_path)));
    }
    store::SqliteHeader header;
    try {
        // A failure to read the header is worded as the file not opening, not as damage.
        header = store::readSqliteHeader(file.m_path, *state);
    } catch (const Failure &failure) {
        throw Failure(QStringLiteral("Impossibile aprire %1: %2").arg(nativePath(file.m_path), failure.message()));
    }
    if (!header.readable)
        throw notOurs(file.m_path);
    // A file shorter than its header's size is damage, reported before SQLite opens it.
    if (header.cutShort)
        throw damaged(file.m_path, QStringLiteral("il file è più corto di quanto dice la sua intestazione"));

    // immutable is asked only for a WAL-mode header with no log beside it; a WAL file whose log is
    // still there must be read with its log, or the latest commits would be missed.
    file.connect(access, header.wal && !state->hasWal);
    file.load();
    // A first-format file keeps its own journal mode until upgrade() rewrites it.
    if (access == Access::ReadWrite && file.m_format == formatVersion) {
        // Set only once the file is known to be ours: another file chosen by
        // mistake keeps every byte.
        execute(file.m_db, file.m_path, QStringLiteral("PRAGMA journal_mode = WAL"));
        // With WAL, FULL syncs the log at each commit, so a recorded number has reached the disk
        // before the commit returns.
        execute(file.m_db, file.m_path, QStringLiteral("PRAGMA synchronous = FULL"));
    }
    return file;
}

void GameFile::load()
{
    // The guard bounds the whole load by readSeconds. A failure that comes once the deadline has
    // passed is reported as a read that takes too long, whatever its code.
    store::DeadlineGuard deadline(m_db, readSeconds);
    try {
        // quick_check(1) stops at the first problem and answers the single row ok on a sound file;
        // any other answer is damage, worded with SQLite's own message for a malformed image.
        const QStringList check = store::runStatement(m_db, QStringLiteral("PRAGMA quick_check(1)"));
        if (check != QStringList{QStringLiteral("ok")})
            throw damaged(m_path, store::italianDatabaseText(QStringLiteral("database disk image is malformed")));
        const QStringList found = schemaRows(m_db, m_path);
        // The schema must match one of the two formats exactly, object for object; the current
        // format is tried first.
        if (found == expectedSchema(schema)) {
            m_format = formatVersion;
        } else if (found == expectedSchema(firstSchema)) {
            m_format = 1;
        } else {
            // A file with a Serata or Partita table but any other difference in its objects is
            // taken as one of ours that was changed; without either table, it is some other SQLite
            // database.
            const bool ours = std::any_of(found.cbegin(), found.cend(), [](const QString &row) {
                return row.startsWith(QLatin1String("table|Serata|")) || row.startsWith(QLatin1String("table|Partita|"));
            });
            if (!ours)
                throw notOurs(m_path);
            throw damaged(m_path, QStringLiteral("contiene tabelle, viste o trigger che Numerella non scrive"));
        }
    } catch (const Failure &failure) {
        // The deadline is checked first, so an interrupted read is never reported with the codes
        // below.
        if (deadline.passed())
            throw damaged(m_path, QStringLiteral("la lettura dura troppo"));
        // A file that is no database at all is simply not ours.
        const int code = sqlite3_errcode(m_db) & 0xff;
        if (code == SQLITE_NOTADB)
            throw notOurs(m_path);
        if (code == SQLITE_CORRUPT)
            throw damaged(m_path, store::sqliteText(m_db));
        // The first read makes the log's index beside the file: a full disk
        // or a lock is the disk's or another program's, said with the file.
        if (code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN || code == SQLITE_READONLY
            || code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            throw writeFailure(m_path, m_db, sqlite3_extended_errcode(m_db));
        }
        // Any other Failure, such as a schema row that is not text, goes out unchanged.
        throw;
    }

    // The rows of either format are loaded under the same deadline as the checks.
    try {
        if (m_format == 1)
            loadFirstFormat();
        else
            loadCurrentFormat();
    } catch (const Failure &) {
        if (deadline.passed())
            throw damaged(m_path, QStringLiteral("la lettura dura troppo"));
        throw;
    }
}

} // namespace game

namespace game {

namespace {

// The awards of one number, one row per winning card.
void insertAwards(sqlite3 *db, const QString &path, int game, const QList<Award> &awards)
{
    for (const Award &award : awards) {
        for (const CardWin &win : award.winners) {
            // A shared award writes one row per winning card, all with the same extraction, line,
            // ordinal and count; loadCurrentFormat merges consecutive rows back into one award, so
            // they must stay in this order. completion.row counts from 0 with -1 for a full card,
            // and adding 1 gives the file's numbering.
            Statement(db, path, QStringLiteral("INSERT INTO Premi (Partita, Progressivo, Linea, Ordine, Quanti, Spareggio, "
                                               "Cartella, Riga, NumeroFinale, EstrazioneFinale) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
                .bind(1, game).bind(2, award.extraction).bind(3, award.line).bind(4, award.ordinal)
                .bind(5, award.count).bind(6, award.byTieBreak ? 1 : 0).bind(7, win.cardId)
                .bind(8, win.completion.row + 1).bind(9, win.completion.number).bind(10, win.completion.extraction)
                .run();
        }
    }
}

// One row per tied card, in card order.
void insertTieBreaks(sqlite3 *db, const QString &path, int game, const QList<TieBreak> &ties)
{
    for (const TieBreak &tie : ties) {
        for (qsizetype i = 0; i < tie.cards.size(); ++i) {
            // Posto is the card's rank among tie.winners from 1, or 0 for a card not among them,
            // since indexOf gives -1. For example winners {9, 5} give card 9 place 1, card 5 place
            // 2, and a third tied card 0.
            Statement(db, path, QStringLiteral("INSERT INTO Spareggi (Partita, Progressivo, Linea, Ordine, Quanti, "
                                               "Cartella, Numero, Posto) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))
                .bind(1, game).bind(2, tie.extraction).bind(3, tie.line).bind(4, tie.ordinal).bind(5, tie.awards)
                .bind(6, tie.cards.at(i)).bind(7, tie.numbers.at(i))
                .bind(8, tie.winners.indexOf(tie.cards.at(i)) + 1)
                .run();
        }
    }
}

// Chiave is Serata's primary key, so writing a key twice fails the whole transaction.
void insertKeyValue(sqlite3 *db, const QString &path, const QString &key, const QString &value)
{
    Statement(db, path, QStringLiteral("INSERT INTO Serata (Chiave, Valore) VALUES (?, ?)")).bind(1, key).bind(2, value).run();
}

// Runs the same statements that load compares against, so a file made here matches
// expectedSchema(schema).
void createSchema(sqlite3 *db, const QString &path)
{
    for (const char *sql : schema)
        execute(db, path, QString::fromLatin1(sql));
}

// Makes a new name of the file durable: without this a power cut could
// leave the folder without it.
void syncFolder(const QString &folder)
{
    // If the folder cannot be opened or synced nothing is reported: the file already has its name,
    // and the sync only makes that name last through a power cut.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// A commit whose sync failed leaves its pages whole in the log, past the
// log's end: after a crash SQLite would bring them back, and a number the
// board refused would be drawn on resuming. A commit that changes nothing
// but writes the first page (as setting user_version does, even to its own
// value) goes where they begin, so SQLite's recovery stops there; when it
// fails too, what it leaves changes nothing.
void writeOverFailedCommit(sqlite3 *db)
{
    // IMMEDIATE takes the write lock at once; if even that fails, nothing more is tried.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    sqlite3_stmt *statement = nullptr;
    QByteArray same;
    // Reads the current user_version so the write sets it to the value it already has: the data
    // stays the same while the first page is still written.
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        same = "PRAGMA user_version = " + QByteArray::number(sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    if (!same.isEmpty() && sqlite3_exec(db, same.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Whichever step failed, an open transaction is rolled back, leaving the connection in
    // autocommit.
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace

// Runs work inside one write transaction and commits, or rolls back and rethrows. Updating memory
// is left to the caller, after this returns, so a failure leaves the in-memory record as it was.
template<typename Work>
void GameFile::inTransaction(Work &&work)
{
    if (!m_writable)
        throw Failure(QStringLiteral("Il file della partita %1 è aperto solo in lettura").arg(nativePath(m_path)));
    // Format 1 files can only be read until upgrade() rewrites them; upgrade sets m_format first
    // so that its own transaction passes this check.
    if (m_format != formatVersion)
        throw Failure(QStringLiteral("Il file della partita %1 è del formato precedente").arg(nativePath(m_path)));
    // Written on, a file renamed, deleted or replaced by a copy under its
    // name while open here would take the night's records where no one can
    // find them.
    int moved = 0;
    // HAS_MOVED reports a file whose name no longer leads to the open file; if the control itself
    // fails, the write goes ahead.
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
        throw Failure(QStringLiteral("Il file della partita %1 è stato spostato, cancellato o sostituito mentre era "
                                     "aperto qui: nulla è stato registrato. Rimettete il file al suo posto, o riapritelo")
                          .arg(nativePath(m_path)));
    }
    // IMMEDIATE takes the write lock before any read, so the checks work() makes see the file as
    // no other connection can change it until the commit.
    execute(m_db, m_path, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        execute(m_db, m_path, QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback's result is ignored so that the original exception is the one the caller
        // sees; writeOverFailedCommit then covers a commit whose sync failed.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        writeOverFailedCommit(m_db);
        throw;
    }
    // The commit is safe in the log; the file itself is brought up to date
    // too, so that a copy of the file alone, taken while the console keeps
    // it open for the night (to a stick for the officer, say), holds every
    // number so far and not only those of the last time it was closed. A
    // checkpoint that cannot finish leaves the log, which has it all.
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// Shared by create and createEvening. fill writes the file's own rows in the same transaction that
// makes the schema, so the file is either whole or removed.
template<typename Fill>
GameFile GameFile::createFile(const QString &path, const QString &storePath, Fill &&fill)
{
    // A path ending in a separator names a folder, not a file.
    if (QFileInfo(path).fileName().isEmpty())
        throw Failure(QStringLiteral("Manca il nome del file della partita"));
    const QFileInfo target(QFileInfo(path).absoluteFilePath());
    // Checked before the existence test below, so choosing the store gives its own message rather
    // than "already exists".
    if (isSameFile(target.filePath(), storePath))
        throw Failure(QStringLiteral("La partita non si può scrivere nell'archivio delle cartelle: scegliete un altro file"));
    // A dangling symbolic link does not exist to QFileInfo but still holds the name, so it is
    // refused too.
    if (target.exists() || target.isSymLink()) {
        throw Failure(QStringLiteral("Il file %1 esiste già: la partita va scritta in un file nuovo")
                          .arg(nativePath(target.filePath())));
    }
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        throw Failure(QStringLiteral("La cartella %1 non esiste: scegliete un'altra cartella per la partita")
                          .arg(nativePath(folder)));
    }

    // The file is made whole under a hidden name and only then takes its
    // own, so a start that fails (a full disk, a folder one cannot write)
    // leaves no empty game behind. The name carries the process number: a
    // start killed before the file took its name left one, with its journal
    // maybe, and the next start in the folder removes what dead processes left.
    const QByteArray hiddenPrefix = ".numerella-nuova-";
    base::removeStrayFiles(QFile::encodeName(folder), hiddenPrefix);
    // The hidden prefix, the process number, six X and the suffix; mkostemps replaces the six X
    // with random characters and keeps the last suffixLength bytes as they are.
    QByteArray hidden = QFile::encodeName(folder) + '/' + hiddenPrefix + QByteArray::number(::getpid()) + "-XXXXXX."
                        + QFile::encodeName(fileSuffix());
    // The extra 1 counts the dot before the suffix.
    const int suffixLength = int(fileSuffix().size()) + 1;
    // mkostemps creates the file exclusively, so two starts in one folder never share a hidden
    // name; O_CLOEXEC keeps the descriptor from child processes.
    const int descriptor = ::mkostemps(hidden.data(), suffixLength, O_CLOEXEC);
    if (descriptor < 0) {
        throw Failure(QStringLiteral("Impossibile creare il file della partita nella cartella %1 (%2): "
                                     "scegliete un'altra cartella")
                          .arg(nativePath(folder), base::systemErrorText(errno)));
    }
    ::close(descriptor);
    // Unlinks the hidden name on every way out, success included: once the target has its link,
    // the hidden name is no longer needed, and after a rename the unlink finds nothing.
    struct Removal
    {
        QByteArray name;
        ~Removal() { ::unlink(name.constData()); }
    } removal{hidden};
    {
        // Built on the hidden name, then pointed at the target path, so messages name the file the
        // user chose.
        GameFile file(QFile::decodeName(hidden));
        // The empty file mkostemps made is taken by SQLite as a new database.
        file.connect(Access::ReadWrite, false);
        file.m_path = target.filePath();
        // No WAL yet: the file is built in its default journal mode, and open() at the end sets
        // WAL.
        execute(file.m_db, file.m_path, QStringLiteral("PRAGMA synchronous = FULL"));
        file.inTransaction([&] {
            createSchema(file.m_db, file.m_path);
            fill(file);
        });
        // Closed with sqlite3_close rather than close_v2, so a failure to finish closing is
        // reported here while the hidden file can still be discarded.
        if (sqlite3_close(file.m_db) != SQLITE_OK)
            throw writeFailure(file.m_path, file.m_db, sqlite3_errcode(file.m_db));
        // Nulled so the destructor does not close it again.
        file.m_db = nullptr;
    }
    const QByteArray &from = hidden;
    const QByteArray to = QFile::encodeName(target.filePath());
    // A link never replaces a file that appeared meanwhile; a file system
    // without links (a USB stick's) gets a rename once the name is free.
    if (::link(from.constData(), to.constData()) != 0) {
        const int error = errno;
        // EEXIST means the name was taken meanwhile. Only the errors of a file system without hard
        // links (EPERM, ENOTSUP, ENOSYS) fall back to rename; every other error ends here.
        if (error == EEXIST || (error != EPERM && error != ENOTSUP && error != ENOSYS))
            throw Failure(QStringLiteral("Impossibile creare %1: %2").arg(nativePath(target.filePath()), base::systemErrorText(error)));
        // rename replaces an existing target, so the name is checked free just before it.
        if (QFileInfo::exists(target.filePath()) || ::rename(from.constData(), to.constData()) != 0) {
            throw Failure(QStringLiteral("Impossibile creare %1: %2")
                              .arg(nativePath(target.filePath()), base::systemErrorText(errno ? errno : EEXIST)));
        }
    }
    syncFolder(folder);
    // Reopened under its own name through open(), so the new file passes the same checks as any
    // other and comes back in WAL mode with full sync.
    return open(target.filePath(), Access::ReadWrite);
}

// A family game file: Serata holds only formato and tipo, and game 1 is written from setup with an
// otherwise empty record.
GameFile GameFile::create(const QString &path, const GameSetup &setup)
{
    return createFile(path, setup.storePath, [&setup](GameFile &file) {
        insertKeyValue(file.m_db, file.m_path, QStringLiteral("formato"), QString::number(formatVersion));
        insertKeyValue(file.m_db, file.m_path, QStringLiteral("tipo"), QStringLiteral("partita"));
        GameRecord record;
        record.setup = setup;
        file.writeGame(1, record);
    });
}

// An evening file with its values and bundle prices and no games yet; games are added with
// addGame.
GameFile GameFile::createEvening(const QString &path, const EveningSetup &setup)
{
    // One price for each number of cards bought together.
    for (qsizetype i = 0; i < setup.bundles.size(); ++i) {
        // Each pair is compared once, with j below i; a count given twice is refused before any
        // file is made.
        for (qsizetype j = 0; j < i; ++j) {
            if (setup.bundles.at(i).cards == setup.bundles.at(j).cards) {
                throw Failure(QStringLiteral("Il prezzo per %1 cartelle insieme è dato due volte: datene uno solo")
                                  .arg(QString::number(setup.bundles.at(i).cards)));
            }
        }
    }
    return createFile(path, setup.storePath, [&setup](GameFile &file) {
        // Exactly the keys of eveningKeys, which loading requires; chiusura starts empty, which
        // loads as an invalid closing time.
        const QList<std::pair<const char *, QString>> values = {
            {"formato", QString::number(formatVersion)},
            {"tipo", QStringLiteral("serata")},
            {"titolo", setup.title},
            {"organizzatore", setup.organiser},
            {"luogo", setup.place},
            {"date", setup.dates},
            {"prefettura", setup.prefectureNotice},
            {"comune", setup.townNotice},
            {"funzionario", setup.officer},
            {"prezzo", QString::number(setup.cardPriceCents)},
            {"archivio", setup.storePath},
            {"sha256", setup.storeSha256},
            {"serie", setup.series},
            {"stampate", setup.printed.text()},
            {"creata", timeText(setup.created)},
            {"chiusura", QString()},
        };
        for (const auto &[key, value] : values)
            insertKeyValue(file.m_db, file.m_path, QLatin1String(key), value);
        // On loading, Tagli rows are accepted only with 2 to 1,000,000 cards and a price within
        // maxCents.
        for (const Bundle &bundle : setup.bundles) {
            Statement(file.m_db, file.m_path, QStringLiteral("INSERT INTO Tagli (Cartelle, PrezzoCentesimi) VALUES (?, ?)"))
                .bind(1, bundle.cards).bind(2, bundle.priceCents).run();
        }
    });
}

// Writes every row of one game from a record: its keys, plan lines numbered from 0, numbers
// numbered from 1, undos, awards, tie-breaks and verifications. Used for a new game with an empty
// record and for the game rewritten by upgrade, inside the caller's transaction.
void GameFile::writeGame(int number, const GameRecord &record)
{
    QMap<QString, QString> values = setupValues(record.setup);
    values.insert(QStringLiteral("conclusa"), record.concluded ? QStringLiteral("1") : QStringLiteral("0"));
    values.insert(QStringLiteral("luogo"), record.place);
    values.insert(QStringLiteral("note"), record.notes);
    values.insert(QStringLiteral("fine"), timeText(record.ended));
    // QMap iterates in key order; Partite's primary key (Partita, Chiave) refuses a game number
    // written twice.
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        Statement(m_db, m_path, QStringLiteral("INSERT INTO Partite (Partita, Chiave, Valore) VALUES (?, ?, ?)"))
            .bind(1, number).bind(2, value.key()).bind(3, value.value()).run();
    }
    const QList<PlanLine> &lines = record.setup.plan.lines;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        // Spareggio 1 marks a line whose ties a draw breaks, 0 one whose ties are shared.
        Statement(m_db, m_path, QStringLiteral("INSERT INTO Piano (Partita, Linea, Premio, Quanti, Beni, ValoreCentesimi, "
                                               "Spareggio) VALUES (?, ?, ?, ?, ?, ?, ?)"))
            .bind(1, number).bind(2, line).bind(3, prizeKey(lines.at(line).prize)).bind(4, lines.at(line).awards)
            .bind(5, lines.at(line).goods).bind(6, lines.at(line).valueCents)
            .bind(7, lines.at(line).ties == TieRule::Broken ? 1 : 0)
            .run();
    }
    // Progressivo is the position from 1, the numbering loadCurrentFormat insists on.
    for (qsizetype i = 0; i < record.numbers.size(); ++i) {
        Statement(m_db, m_path, QStringLiteral("INSERT INTO Estrazioni (Partita, Progressivo, Numero, Ora) VALUES (?, ?, ?, ?)"))
            .bind(1, number).bind(2, i + 1).bind(3, record.numbers.at(i).number).bind(4, timeText(record.numbers.at(i).time))
            .run();
    }
    // Undos keep their own extraction number and times; Annullati has no key, so repeats are
    // possible.
    for (const Undo &undo : record.undos) {
        Statement(m_db, m_path, QStringLiteral("INSERT INTO Annullati (Partita, Progressivo, Numero, OraEstrazione, Ora) "
                                               "VALUES (?, ?, ?, ?, ?)"))
            .bind(1, number).bind(2, undo.extraction).bind(3, undo.number).bind(4, timeText(undo.drawn))
            .bind(5, timeText(undo.time))
            .run();
    }
    insertAwards(m_db, m_path, number, record.awards);
    insertTieBreaks(m_db, m_path, number, record.tieBreaks);
    for (const Verification &verification : record.verifications) {
        Statement(m_db, m_path, QStringLiteral("INSERT INTO Verifiche (Partita, Ora, Estratti, Cartella, Premio, Valida, Esito) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?)"))
            .bind(1, number).bind(2, timeText(verification.time)).bind(3, verification.extractions)
            .bind(4, verification.cardId).bind(5, verification.prize).bind(6, verification.valid ? 1 : 0)
            .bind(7, verification.text)
            .run();
    }
}

// Rewrites a first-format file in the current format, keeping its one game. The awards and
// tie-breaks given replace those read, since the first format stores no ordinals, shares or
// tie-break rows.
void GameFile::upgrade(const QList<Award> &awards, const QList<TieBreak> &tieBreaks)
{
    if (m_format == formatVersion)
        return;
    if (!m_writable)
        throw Failure(QStringLiteral("Il file della partita %1 è aperto solo in lettura").arg(nativePath(m_path)));
    GameRecord record = *m_games.front();
    record.awards = awards;
    record.tieBreaks = tieBreaks;
    // Set before the transaction so that inTransaction's format check passes, and put back to 1 if
    // anything fails.
    m_format = formatVersion;
    try {
        inTransaction([&] {
            // The old tables are dropped and the new ones made in the same transaction, so a
            // failure leaves the first-format file as it was.
            for (const char *table : {"Partita", "Estrazioni", "Annullati", "Premi", "Verifiche"})
                execute(m_db, m_path, QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
            createSchema(m_db, m_path);
            insertKeyValue(m_db, m_path, QStringLiteral("formato"), QString::number(formatVersion));
            insertKeyValue(m_db, m_path, QStringLiteral("tipo"), QStringLiteral("partita"));
            writeGame(1, record);
        });
    } catch (...) {
        m_format = 1;
        throw;
    }
    *m_games.front() = record;
    // The journal mode cannot change to WAL inside a transaction, hence after the commit; open()
    // did not set it because the file was still of format 1.
    execute(m_db, m_path, QStringLiteral("PRAGMA journal_mode = WAL"));
    execute(m_db, m_path, QStringLiteral("PRAGMA synchronous = FULL"));
}

// Reads the one game of a first-format file: Partita keys, drawn numbers, undos, awards as one
// prize name per row, and verifications. Awards keep ordinal 1 and count 1, and there are no
// tie-breaks to read.
void GameFile::loadFirstFormat()
{
    auto record = std::make_shared<GameRecord>();
    QMap<QString, QString> values;
    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Chiave, Valore FROM Partita ORDER BY Chiave"));
        while (rows.next())
            values.insert(rows.text(0, "Partita"), rows.text(1, "Partita"));
    }
    // luogo and note are optional in this format: each joins the required keys only when present,
    // so any other key still fails.
    QStringList keys = {QStringLiteral("formato"), QStringLiteral("archivio"), QStringLiteral("sha256"),
                        QStringLiteral("cartelle"), QStringLiteral("serie"), QStringLiteral("premi"),
                        QStringLiteral("inizio"), QStringLiteral("seiblocchi"), QStringLiteral("conclusa")};
    for (const char *optional : {"luogo", "note"}) {
        if (values.contains(QLatin1String(optional)))
            keys.append(QLatin1String(optional));
    }
    keysChecked(values, keys, m_path);
    // Within the first schema only format 1 is valid.
    if (values.value(QStringLiteral("formato")) != u"1")
        throw damaged(m_path, QStringLiteral("formato sconosciuto"));
    GameSetup &setup = record->setup;
    setup.storePath = values.value(QStringLiteral("archivio"));
    if (setup.storePath.isEmpty())
        throw damaged(m_path, QStringLiteral("manca l'archivio delle cartelle"));
    setup.storeSha256 = sha256Checked(values.value(QStringLiteral("sha256")), m_path);
    setup.cards = parsedOrDamaged(m_path, [&] { return CardRanges::fromText(values.value(QStringLiteral("cartelle"))); });
    setup.series = values.value(QStringLiteral("serie"));
    // The plan is rebuilt from the prize list with the defaults of Plan::ofPrizes, then checked
    // like any plan.
    setup.plan = parsedOrDamaged(m_path, [&] { return Plan::ofPrizes(prizeListFromText(values.value(QStringLiteral("premi")))); });
    parsedOrDamaged(m_path, [&] { setup.plan.check(); return 0; });
    setup.started = timeChecked(values.value(QStringLiteral("inizio")), m_path);
    setup.sixBlocks = flagChecked(values.value(QStringLiteral("seiblocchi")), m_path);
    record->concluded = flagChecked(values.value(QStringLiteral("conclusa")), m_path);
    record->place = values.value(QStringLiteral("luogo"));
    record->notes = values.value(QStringLiteral("note"));

    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Progressivo, Numero, Ora FROM Estrazioni ORDER BY Progressivo"));
        NumberMask seen;
        while (rows.next()) {
            // Progressivo must be exactly the next position, so extractions run 1, 2, 3 with no
            // gap or repeat, which the ORDER BY makes checkable row by row.
            rows.integer(0, record->numbers.size() + 1, record->numbers.size() + 1, "Estrazioni");
            const int number = int(rows.integer(1, lowestNumber, highestNumber, "Estrazioni"));
            if (seen.contains(number))
                throw damaged(m_path, QStringLiteral("un numero estratto due volte"));
            seen.add(number);
            record->numbers.append({number, rows.time(2, "Estrazioni")});
        }
    }
    {
        // Undos in the order they were written; this format kept no drawing time, so that field is
        // left invalid.
        Rows rows(m_db, m_path, QStringLiteral("SELECT Progressivo, Numero, Ora FROM Annullati ORDER BY rowid"));
        while (rows.next()) {
            record->undos.append({int(rows.integer(0, 1, highestNumber, "Annullati")),
                                  int(rows.integer(1, lowestNumber, highestNumber, "Annullati")), QDateTime(),
                                  rows.time(2, "Annullati")});
        }
    }
    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Premio, Progressivo, Numero, Cartella, Riga, NumeroFinale, "
                                               "EstrazioneFinale FROM Premi ORDER BY rowid"));
        while (rows.next()) {
            const std::optional<Prize> prize = prizeFromText(rows.text(0, "Premi"));
            // A prize maps to its line through the plan; a prize the plan lacks is damage.
            const int line = prize ? setup.plan.lineOf(*prize) : -1;
            if (line < 0)
                throw damaged(m_path, QStringLiteral("premio sconosciuto"));
            // The extraction must be one already read: from 1 to the count of numbers drawn.
            const int extraction = int(rows.integer(1, 1, record->numbers.size(), "Premi"));
            const int number = record->numbers.at(extraction - 1).number;
            // The Numero column must repeat the number drawn at that extraction; its value is only
            // checked.
            rows.integer(2, number, number, "Premi");
            CardWin win;
            win.cardId = rows.integer(3, 1, maxCardId, "Premi");
            // Riga 0, a full card, becomes row -1; rows 1 to rowsPerCard become 0 to rowsPerCard -
            // 1.
            win.completion.row = int(rows.integer(4, 0, rowsPerCard, "Premi")) - 1;
            win.completion.number = int(rows.integer(5, lowestNumber, highestNumber, "Premi"));
            win.completion.extraction = int(rows.integer(6, 1, extraction, "Premi"));
            // Consecutive rows of the same line and extraction make one shared award; this format
            // has no ordinal to tell two awards apart.
            if (!record->awards.isEmpty() && record->awards.last().line == line
                && record->awards.last().extraction == extraction) {
                record->awards.last().winners.append(win);
                continue;
            }
            Award award;
            award.line = line;
            award.prize = *prize;
            award.extraction = extraction;
            award.number = number;
            award.winners = {win};
            record->awards.append(award);
        }
    }
    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Ora, Cartella, Premio, Valida, Esito FROM Verifiche ORDER BY rowid"));
        while (rows.next()) {
            Verification verification;
            verification.time = rows.time(0, "Verifiche");
            verification.cardId = rows.integer(1, 1, maxCardId, "Verifiche");
            verification.prize = rows.text(2, "Verifiche");
            // The prize must be a known one and written in lower case, as this format stored it.
            if (!prizeFromText(verification.prize) || verification.prize != verification.prize.toLower())
                throw damaged(m_path, QStringLiteral("premio sconosciuto"));
            verification.valid = rows.integer(3, 0, 1, "Verifiche") == 1;
            verification.text = rows.text(4, "Verifiche");
            record->verifications.append(verification);
        }
    }
    m_games = {record};
}

// Reads the current format table by table: Serata, Tagli and Vendite, then each game's keys, plan,
// numbers, undos, awards, tie-breaks and verifications. Games are made from Partite first, so
// every later table finds its game by number through gameOf.
void GameFile::loadCurrentFormat()
{
    QMap<QString, QString> values;
    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Chiave, Valore FROM Serata ORDER BY Chiave"));
        while (rows.next())
            values.insert(rows.text(0, "Serata"), rows.text(1, "Serata"));
    }
    // Checked before the kind, so a file of any other format is refused as unknown rather than
    // misread.
    if (values.value(QStringLiteral("formato")) != QString::number(formatVersion))
        throw damaged(m_path, QStringLiteral("formato sconosciuto"));
    const QString kind = values.value(QStringLiteral("tipo"));
    // An evening needs every one of its keys; a family game's Serata holds exactly formato and
    // tipo.
    if (kind == u"serata") {
        keysChecked(values, eveningKeys(), m_path);
        EveningSetup evening;
        evening.title = values.value(QStringLiteral("titolo"));
        evening.organiser = values.value(QStringLiteral("organizzatore"));
        evening.place = values.value(QStringLiteral("luogo"));
        evening.dates = values.value(QStringLiteral("date"));
        evening.prefectureNotice = values.value(QStringLiteral("prefettura"));
        evening.townNotice = values.value(QStringLiteral("comune"));
        evening.officer = values.value(QStringLiteral("funzionario"));
        evening.cardPriceCents = centsChecked(values.value(QStringLiteral("prezzo")), m_path);
        evening.storePath = values.value(QStringLiteral("archivio"));
        if (evening.storePath.isEmpty())
            throw damaged(m_path, QStringLiteral("manca l'archivio delle cartelle"));
        evening.storeSha256 = sha256Checked(values.value(QStringLiteral("sha256")), m_path);
        evening.series = values.value(QStringLiteral("serie"));
        evening.printed = parsedOrDamaged(m_path, [&] { return CardSet::fromText(values.value(QStringLiteral("stampate"))); });
        evening.created = timeChecked(values.value(QStringLiteral("creata")), m_path);
        // Empty, and so invalid, while sales are open.
        m_salesClosed = timeChecked(values.value(QStringLiteral("chiusura")), m_path, true);
        m_evening = evening;
    } else if (kind == u"partita") {
        keysChecked(values, {QStringLiteral("formato"), QStringLiteral("tipo")}, m_path);
    } else {
        throw damaged(m_path, QStringLiteral("tipo di file sconosciuto"));
    }
    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Cartelle, PrezzoCentesimi FROM Tagli ORDER BY Cartelle"));
        while (rows.next()) {
            // Bundle prices belong only to an evening.
            if (!m_evening)
                throw damaged(m_path, QStringLiteral("prezzi in una partita che non è una serata"));
            m_evening->bundles.append({int(rows.integer(0, 2, 1'000'000, "Tagli")), rows.integer(1, 0, maxCents, "Tagli")});
        }
    }
    m_sales = loadSales();

    QMap<int, QMap<QString, QString>> gameValues;
    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Partita, Chiave, Valore FROM Partite ORDER BY Partita, Chiave"));
        while (rows.next()) {
            // Game numbers from 1 to maxGames; QMap groups the rows by game in ascending number.
            const int game = int(rows.integer(0, 1, maxGames, "Partite"));
            gameValues[game].insert(rows.text(1, "Partite"), rows.text(2, "Partite"));
        }
    }
    // A family game file holds exactly one game; an evening may hold none yet.
    if (!m_evening && gameValues.size() != 1)
        throw damaged(m_path, QStringLiteral("una partita deve esserci, una sola"));
    for (auto game = gameValues.cbegin(); game != gameValues.cend(); ++game) {
        // Games must be numbered 1, 2, 3 with no gap: the QMap gives them in ascending order, so
        // the first missing number shows here.
        if (game.key() != int(m_games.size()) + 1)
            throw damaged(m_path, QStringLiteral("partite non numerate in ordine"));
        const QMap<QString, QString> &keys = game.value();
        keysChecked(keys, gameKeys(m_evening.has_value()), m_path);
        auto record = std::make_shared<GameRecord>();
        GameSetup &setup = record->setup;
        setup.storePath = keys.value(QStringLiteral("archivio"));
        if (setup.storePath.isEmpty())
            throw damaged(m_path, QStringLiteral("manca l'archivio delle cartelle"));
        setup.storeSha256 = sha256Checked(keys.value(QStringLiteral("sha256")), m_path);
        setup.cards = parsedOrDamaged(m_path, [&] { return CardRanges::fromText(keys.value(QStringLiteral("cartelle"))); });
        if (m_evening)
            setup.sold = parsedOrDamaged(m_path, [&] { return CardSet::fromText(keys.value(QStringLiteral("vendute"))); });
        setup.series = keys.value(QStringLiteral("serie"));
        // Cleared because GameSetup starts with a default five-line plan; the lines come from
        // Piano below.
        setup.plan.lines.clear();
        setup.plan.repeatWins = flagChecked(keys.value(QStringLiteral("ripetute")), m_path);
        setup.started = timeChecked(keys.value(QStringLiteral("inizio")), m_path);
        setup.sixBlocks = flagChecked(keys.value(QStringLiteral("seiblocchi")), m_path);
        // An evening's game keeps its number; a family game has number 0.
        setup.number = m_evening ? game.key() : 0;
        record->concluded = flagChecked(keys.value(QStringLiteral("conclusa")), m_path);
        record->place = keys.value(QStringLiteral("luogo"));
        record->notes = keys.value(QStringLiteral("note"));
        record->ended = timeChecked(keys.value(QStringLiteral("fine")), m_path, true);
        m_games.push_back(record);
    }
    // Takes the row's game number from column 0 and checks it names a game read from Partite; a
    // row for any other game is damage.
    const auto gameOf = [this](const Rows &rows, const char *table) -> GameRecord & {
        return *m_games[size_t(rows.integer(0, 1, qint64(m_games.size()), table) - 1)];
    };

    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Partita, Linea, Premio, Quanti, Beni, ValoreCentesimi, Spareggio "
                                               "FROM Piano ORDER BY Partita, Linea"));
        while (rows.next()) {
            Plan &plan = gameOf(rows, "Piano").setup.plan;
            // Linea must equal the count of lines read for that game so far, so each game's lines
            // run 0, 1, 2 with no gap.
            rows.integer(1, plan.lines.size(), plan.lines.size(), "Piano");
            const QString key = rows.text(2, "Piano");
            const std::optional<Prize> prize = prizeFromText(key);
            // The key must read back exactly as prizeKey writes it, so a spelling that
            // prizeFromText would still accept is damage.
            if (!prize || prizeKey(*prize) != key)
                throw damaged(m_path, QStringLiteral("premio sconosciuto"));
            PlanLine line;
            line.prize = *prize;
            line.awards = int(rows.integer(3, 1, maxAwardsPerLine, "Piano"));
            line.goods = rows.text(4, "Piano");
            line.valueCents = rows.integer(5, 0, maxCents, "Piano");
            line.ties = rows.integer(6, 0, 1, "Piano") == 1 ? TieRule::Broken : TieRule::Shared;
            plan.lines.append(line);
        }
    }
    // A plan is checked only once all its lines are read.
    for (const auto &record : m_games)
        parsedOrDamaged(m_path, [&] { record->setup.plan.check(); return 0; });

    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Partita, Progressivo, Numero, Ora FROM Estrazioni ORDER BY Partita, Progressivo"));
        while (rows.next()) {
            GameRecord &record = gameOf(rows, "Estrazioni");
            rows.integer(1, record.numbers.size() + 1, record.numbers.size() + 1, "Estrazioni");
            const int number = int(rows.integer(2, lowestNumber, highestNumber, "Estrazioni"));
            // A linear search is enough: a game cannot pass 90 numbers without repeating one.
            if (std::any_of(record.numbers.cbegin(), record.numbers.cend(), [number](const DrawnNumber &d) { return d.number == number; }))
                throw damaged(m_path, QStringLiteral("un numero estratto due volte"));
            record.numbers.append({number, rows.time(3, "Estrazioni")});
        }
    }
    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Partita, Progressivo, Numero, OraEstrazione, Ora FROM Annullati ORDER BY rowid"));
        while (rows.next()) {
            // OraEstrazione may be empty, for undos carried over from the first format.
            gameOf(rows, "Annullati").undos.append({int(rows.integer(1, 1, highestNumber, "Annullati")),
                                                    int(rows.integer(2, lowestNumber, highestNumber, "Annullati")),
                                                    rows.time(3, "Annullati", true), rows.time(4, "Annullati")});
        }
    }
    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Partita, Progressivo, Linea, Ordine, Quanti, Spareggio, Cartella, Riga, "
                                               "NumeroFinale, EstrazioneFinale FROM Premi ORDER BY rowid"));
        while (rows.next()) {
            GameRecord &record = gameOf(rows, "Premi");
            // Each award must point at a number already drawn in its game, since Estrazioni was
            // read first.
            const int extraction = int(rows.integer(1, 1, record.numbers.size(), "Premi"));
            const int line = int(rows.integer(2, 0, record.setup.plan.lines.size() - 1, "Premi"));
            const PlanLine &planLine = record.setup.plan.lines.at(line);
            const int ordinal = int(rows.integer(3, 1, planLine.awards, "Premi"));
            // An award cannot take more than the line's awards from its ordinal on: with 3 awards
            // and ordinal 2, count is 1 or 2.
            const int count = int(rows.integer(4, 1, planLine.awards - ordinal + 1, "Premi"));
            const bool byTieBreak = rows.integer(5, 0, 1, "Premi") == 1;
            CardWin win;
            win.cardId = rows.integer(6, 1, maxCardId, "Premi");
            // Row prizes need Riga from 1 to rowsPerCard and a full-card prize needs 0, so in
            // memory a row counts from 0 and a full card is -1.
            win.completion.row = int(rows.integer(7, isRowPrize(planLine.prize) ? 1 : 0,
                                                  isRowPrize(planLine.prize) ? rowsPerCard : 0, "Premi")) - 1;
            win.completion.number = int(rows.integer(8, lowestNumber, highestNumber, "Premi"));
            win.completion.extraction = int(rows.integer(9, 1, extraction, "Premi"));
            // The completing number must be the one drawn at the completing extraction.
            if (record.numbers.at(win.completion.extraction - 1).number != win.completion.number)
                throw damaged(m_path, QStringLiteral("un premio con un numero che non è stato estratto allora"));
            if (!record.awards.isEmpty()) {
                Award &last = record.awards.last();
                // Consecutive rows of the same extraction, line and ordinal are one award shared
                // by several cards, as insertAwards wrote them; they must agree on count and
                // tie-break.
                if (last.extraction == extraction && last.line == line && last.ordinal == ordinal) {
                    if (last.count != count || last.byTieBreak != byTieBreak)
                        throw damaged(m_path, QStringLiteral("premi incoerenti"));
                    last.winners.append(win);
                    continue;
                }
            }
            Award award;
            award.line = line;
            award.ordinal = ordinal;
            award.count = count;
            award.prize = planLine.prize;
            award.extraction = extraction;
            award.number = record.numbers.at(extraction - 1).number;
            award.winners = {win};
            award.byTieBreak = byTieBreak;
            record.awards.append(award);
        }
    }
    {
        // Rows are grouped into tie-breaks in the order insertTieBreaks wrote them, one card per
        // row; finish turns each group's places into its ordered winners.
        Rows rows(m_db, m_path, QStringLiteral("SELECT Partita, Progressivo, Linea, Ordine, Quanti, Cartella, Numero, Posto "
                                               "FROM Spareggi ORDER BY rowid"));
        QList<int> places;
        // Rebuilds winners from places: each place from 1 to the awards at stake must appear
        // exactly once, and the card at that position takes it. For example places {0, 2, 1} over
        // cards {5, 9, 12} give winners {12, 9}.
        const auto finish = [this, &places](GameRecord *record) {
            if (!record || record->tieBreaks.isEmpty())
                return;
            TieBreak &tie = record->tieBreaks.last();
            tie.winners.clear();
            for (int place = 1; place <= tie.awards; ++place) {
                const qsizetype at = places.indexOf(place);
                if (at < 0 || places.count(place) != 1)
                    throw damaged(m_path, QStringLiteral("uno spareggio senza vincitori in ordine"));
                tie.winners.append(tie.cards.at(at));
            }
            places.clear();
        };
        GameRecord *current = nullptr;
        while (rows.next()) {
            GameRecord &record = gameOf(rows, "Spareggi");
            const int extraction = int(rows.integer(1, 1, record.numbers.size(), "Spareggi"));
            const int line = int(rows.integer(2, 0, record.setup.plan.lines.size() - 1, "Spareggi"));
            const PlanLine &planLine = record.setup.plan.lines.at(line);
            const int ordinal = int(rows.integer(3, 1, planLine.awards, "Spareggi"));
            const int awards = int(rows.integer(4, 1, planLine.awards - ordinal + 1, "Spareggi"));
            const CardId card = rows.integer(5, 1, maxCardId, "Spareggi");
            // A row joins the current tie when it is of the same game, extraction, line and
            // ordinal; otherwise the previous tie is finished and a new one begun.
            const bool same = current == &record && !record.tieBreaks.isEmpty()
                              && record.tieBreaks.last().extraction == extraction && record.tieBreaks.last().line == line
                              && record.tieBreaks.last().ordinal == ordinal;
            if (!same) {
                finish(current);
                current = &record;
                TieBreak tie;
                tie.extraction = extraction;
                tie.line = line;
                tie.ordinal = ordinal;
                tie.awards = awards;
                tie.prize = planLine.prize;
                record.tieBreaks.append(tie);
            }
            TieBreak &tie = record.tieBreaks.last();
            // Within a tie, cards must rise strictly, in card order, and agree on how many awards
            // were at stake.
            if (tie.awards != awards || tie.cards.contains(card) || (!tie.cards.isEmpty() && card < tie.cards.last()))
                throw damaged(m_path, QStringLiteral("spareggio incoerente"));
            tie.cards.append(card);
            // A tie-break number runs from 1 up; the bound reaches rowLimit because more tied
            // cards than 90 draw from a larger range.
            tie.numbers.append(int(rows.integer(6, 1, std::max<qint64>(highestNumber, rowLimit), "Spareggi")));
            // Place 0 for a card that lost, otherwise up to the awards at stake.
            places.append(int(rows.integer(7, 0, awards, "Spareggi")));
        }
        // The last group has no following row to close it.
        finish(current);
    }
    {
        Rows rows(m_db, m_path, QStringLiteral("SELECT Partita, Ora, Estratti, Cartella, Premio, Valida, Esito FROM Verifiche ORDER BY rowid"));
        while (rows.next()) {
            // A verification may belong to any game of the file; it keeps the count of numbers
            // drawn when it was given.
            GameRecord &record = gameOf(rows, "Verifiche");
            Verification verification;
            verification.time = rows.time(1, "Verifiche");
            verification.extractions = int(rows.integer(2, -1, highestNumber, "Verifiche"));
            verification.cardId = rows.integer(3, 1, maxCardId, "Verifiche");
            verification.prize = rows.text(4, "Verifiche");
            const std::optional<Prize> prize = prizeFromText(verification.prize);
            if (!prize || prizeKey(*prize) != verification.prize)
                throw damaged(m_path, QStringLiteral("premio sconosciuto"));
            verification.valid = rows.integer(5, 0, 1, "Verifiche") == 1;
            verification.text = rows.text(6, "Verifiche");
            record.verifications.append(verification);
        }
    }
}

// The game the per-game accessors and record methods act on, with m_selected counted from 1; an
// evening without games throws rather than index an empty list.
GameFile::GameRecord &GameFile::selected()
{
    if (m_games.empty())
        throw Failure(QStringLiteral("La serata non ha ancora nessuna partita"));
    return *m_games[size_t(m_selected - 1)];
}

// The const version shares the same check through a const_cast and changes nothing.
const GameFile::GameRecord &GameFile::selected() const
{
    return const_cast<GameFile *>(this)->selected();
}

// Only an evening file has these values; a family game file refuses.
EveningSetup GameFile::evening() const
{
    if (!m_evening)
        throw Failure(QStringLiteral("%1 è il file di una partita, non di una serata").arg(nativePath(m_path)));
    return *m_evening;
}

// Reads the register from the file, not from memory, so checkSalesUnchanged can compare it with
// m_sales. Progressivo must run 1, 2, 3, and a sale's last card may not come before its first.
QList<SaleEntry> GameFile::loadSales() const
{
    QList<SaleEntry> sales;
    Rows rows(m_db, m_path, QStringLiteral("SELECT Progressivo, Ora, Venditore, Prima, Ultima, ImportoCentesimi, Reso "
                                           "FROM Vendite ORDER BY Progressivo"));
    while (rows.next()) {
        if (!m_evening)
            throw damaged(m_path, QStringLiteral("vendite in una partita che non è una serata"));
        SaleEntry entry;
        entry.id = int(rows.integer(0, sales.size() + 1, sales.size() + 1, "Vendite"));
        entry.time = rows.time(1, "Vendite");
        entry.seller = rows.text(2, "Vendite");
        entry.range.first = rows.integer(3, 1, maxCardId, "Vendite");
        entry.range.last = rows.integer(4, entry.range.first, maxCardId, "Vendite");
        entry.amountCents = rows.integer(5, 0, maxCents, "Vendite");
        entry.isReturn = rows.integer(6, 0, 1, "Vendite") == 1;
        // A seller of spaces only counts as none.
        if (entry.seller.trimmed().isEmpty())
            throw damaged(m_path, QStringLiteral("una vendita senza venditore"));
        sales.append(entry);
    }
    return sales;
}

// Reads chiusura alone, so the closing time can be compared under the write lock without loading
// the whole evening; with no such row, as in a family game, the time is invalid.
QDateTime GameFile::loadSalesClosed() const
{
    Rows rows(m_db, m_path, QStringLiteral("SELECT Valore FROM Serata WHERE Chiave = 'chiusura'"));
    return rows.next() ? timeChecked(rows.text(0, "Serata"), m_path, true) : QDateTime();
}

// The register was read when the file was opened; the evening's window, a
// second window or numerella-tool may have sold, given back or closed since.
// Checked under the write lock, so that no sale is judged against an old
// register: the register is read again and the caller asked to look again.
void GameFile::checkSalesUnchanged()
{
    const QList<SaleEntry> sales = loadSales();
    const QDateTime closed = loadSalesClosed();
    // Compares only the count and the closing time: recordSale only appends, so a sale or return
    // by another writer shows as a longer register.
    if (sales.size() == m_sales.size() && closed == m_salesClosed)
        return;
    // Memory is brought up to date before throwing, so the retry the message asks for is judged
    // against the current register.
    m_sales = sales;
    m_salesClosed = closed;
    throw Failure(QStringLiteral("Il registro delle vendite di %1 è stato cambiato da un altro programma (un'altra "
                                 "finestra o numerella-tool) mentre era aperto qui: nulla è stato registrato. "
                                 "Controllate il registro e riprovate")
                      .arg(nativePath(m_path)));
}

// Two consoles on one game, or the console and numerella-tool: a number,
// an undo or a verdict worked out on a draw another program has changed
// since would break the file (an undo of a number that is no longer the
// last leaves a gap no replay accepts). Checked under the write lock.
void GameFile::checkGameUnchanged()
{
    // Compares three things with memory: the numbers drawn, the undos made and whether the game is
    // concluded. A number, undo or conclusion recorded by another program changes at least one of
    // them.
    const GameRecord &record = selected();
    bool same = false;
    {
        Rows rows(m_db, m_path,
                  QStringLiteral("SELECT (SELECT count(*) FROM Estrazioni WHERE Partita = ?1), "
                                 "(SELECT count(*) FROM Annullati WHERE Partita = ?1), "
                                 "(SELECT Valore FROM Partite WHERE Partita = ?1 AND Chiave = 'conclusa')"));
        // ?1 appears three times in the query; one bind fills all of them.
        rows.bind(1, m_selected);
        same = rows.next() && rows.integer(0, 0, 90, "Estrazioni") == record.numbers.size()
               && rows.integer(1, 0, 1'000'000, "Annullati") == record.undos.size()
               && (rows.text(2, "Partite") == u"1") == record.concluded;
    }
    if (!same) {
        throw Failure(QStringLiteral("La partita nel file %1 è stata cambiata da un altro programma (un'altra console "
                                     "o numerella-tool) mentre era aperta qui: nulla è stato registrato. Chiudete la "
                                     "partita e riapritela")
                          .arg(nativePath(m_path)));
    }
}

// The sale's id is the register's next position, taken under the lock after the register is
// checked; entry receives it, and m_sales grows, only once the commit succeeds.
void GameFile::recordSale(SaleEntry &entry)
{
    int id = 0;
    inTransaction([&] {
        checkSalesUnchanged();
        id = int(m_sales.size()) + 1;
        Statement(m_db, m_path, QStringLiteral("INSERT INTO Vendite (Progressivo, Ora, Venditore, Prima, Ultima, "
                                               "ImportoCentesimi, Reso) VALUES (?, ?, ?, ?, ?, ?, ?)"))
            .bind(1, id).bind(2, timeText(entry.time)).bind(3, entry.seller).bind(4, entry.range.first)
            .bind(5, entry.range.last).bind(6, entry.amountCents).bind(7, entry.isReturn ? 1 : 0)
            .run();
    });
    entry.id = id;
    m_sales.append(entry);
}

void GameFile::closeSales(const QDateTime &time)
{
    // Closing is refused, like a sale, when the register changed since it was read.
    inTransaction([&] {
        checkSalesUnchanged();
        Statement(m_db, m_path, QStringLiteral("UPDATE Serata SET Valore = ? WHERE Chiave = 'chiusura'"))
            .bind(1, timeText(time)).run();
    });
    // As the file has it, to the second, so the next check compares like with like.
    m_salesClosed = loadSalesClosed();
}

// Adds the next game of an evening and selects it. The number comes from memory and is checked
// against the file under the lock.
int GameFile::addGame(const GameSetup &setup)
{
    if (!m_evening)
        throw Failure(QStringLiteral("%1 è il file di una partita, non di una serata").arg(nativePath(m_path)));
    const int number = gameCount() + 1;
    auto record = std::make_shared<GameRecord>();
    record->setup = setup;
    // The setup's own number is replaced by the game's place in the evening.
    record->setup.number = number;
    inTransaction([&] {
        // A game started meanwhile from another window or numerella-tool
        // holds this number; this file's games are then out of date.
        bool same = false;
        {
            Rows rows(m_db, m_path, QStringLiteral("SELECT count(DISTINCT Partita) FROM Partite"));
            same = rows.next() && rows.integer(0, 0, maxGames, "Partite") == gameCount();
        }
        if (!same) {
            throw Failure(QStringLiteral("La serata %1 è stata cambiata da un altro programma (un'altra finestra o "
                                         "numerella-tool) mentre era aperta qui: la partita non è cominciata. "
                                         "Riaprite la serata e riprovate")
                              .arg(nativePath(m_path)));
        }
        writeGame(number, *record);
    });
    // Memory changes only after the commit: a failed start leaves the list of games and the
    // selection as they were.
    m_games.push_back(record);
    m_selected = number;
    return number;
}

void GameFile::selectGame(int number)
{
    // Games are numbered from 1 to gameCount().
    if (number < 1 || number > gameCount())
        throw Failure(QStringLiteral("La serata non ha una partita numero %1").arg(QString::number(number)));
    m_selected = number;
}

// This accessor and those below return copies from the selected game as loaded or since recorded;
// none reads the file.
GameSetup GameFile::setup() const
{
    return selected().setup;
}

QList<DrawnNumber> GameFile::numbers() const
{
    return selected().numbers;
}

QList<Undo> GameFile::undos() const
{
    return selected().undos;
}

QList<Award> GameFile::awards() const
{
    return selected().awards;
}

QList<TieBreak> GameFile::tieBreaks() const
{
    return selected().tieBreaks;
}

QList<Verification> GameFile::verifications() const
{
    return selected().verifications;
}

QString GameFile::place() const
{
    return selected().place;
}

QString GameFile::notes() const
{
    return selected().notes;
}

bool GameFile::isConcluded() const
{
    return selected().concluded;
}

QDateTime GameFile::ended() const
{
    return selected().ended;
}

// Writes the number and what it settled in one transaction, so Estrazioni, Premi and Spareggi
// change together or not at all. extraction must be one past the numbers recorded.
void GameFile::recordNumber(int extraction, const DrawnNumber &drawn, const Settlement &settlement)
{
    GameRecord &record = selected();
    if (extraction != record.numbers.size() + 1)
        throw Failure(QStringLiteral("Estrazione fuori ordine nel file della partita"));
    inTransaction([&] {
        checkGameUnchanged();
        Statement(m_db, m_path, QStringLiteral("INSERT INTO Estrazioni (Partita, Progressivo, Numero, Ora) VALUES (?, ?, ?, ?)"))
            .bind(1, m_selected).bind(2, extraction).bind(3, drawn.number).bind(4, timeText(drawn.time)).run();
        insertAwards(m_db, m_path, m_selected, settlement.awards);
        insertTieBreaks(m_db, m_path, m_selected, settlement.tieBreaks);
    });
    // Memory follows the file only after the commit.
    record.numbers.append(drawn);
    record.awards += settlement.awards;
    record.tieBreaks += settlement.tieBreaks;
}

// Only the last number can be taken back. Its rows in Estrazioni, Premi and Spareggi are deleted
// by extraction, and the undo is logged in Annullati.
void GameFile::recordUndo(const Undo &undo)
{
    GameRecord &record = selected();
    // The isEmpty test also refuses extraction 0 on an empty game, which the first test would let
    // through since 0 equals the count.
    if (undo.extraction != record.numbers.size() || record.numbers.isEmpty())
        throw Failure(QStringLiteral("Si può annullare solo l'ultimo numero estratto"));
    inTransaction([&] {
        checkGameUnchanged();
        for (const char *table : {"Estrazioni", "Premi", "Spareggi"}) {
            Statement(m_db, m_path, QStringLiteral("DELETE FROM %1 WHERE Partita = ? AND Progressivo = ?").arg(QLatin1String(table)))
                .bind(1, m_selected).bind(2, undo.extraction).run();
        }
        Statement(m_db, m_path, QStringLiteral("INSERT INTO Annullati (Partita, Progressivo, Numero, OraEstrazione, Ora) "
                                               "VALUES (?, ?, ?, ?, ?)"))
            .bind(1, m_selected).bind(2, undo.extraction).bind(3, undo.number).bind(4, timeText(undo.drawn))
            .bind(5, timeText(undo.time))
            .run();
    });
    record.numbers.removeLast();
    // Awards and tie-breaks are appended in extraction order, so those of the undone number are at
    // the end.
    while (!record.awards.isEmpty() && record.awards.last().extraction == undo.extraction)
        record.awards.removeLast();
    while (!record.tieBreaks.isEmpty() && record.tieBreaks.last().extraction == undo.extraction)
        record.tieBreaks.removeLast();
    record.undos.append(undo);
}

void GameFile::recordVerification(const QDateTime &time, const Verdict &verdict)
{
    GameRecord &record = selected();
    Verification verification;
    verification.time = time;
    // The count of numbers drawn now, so the log shows after which number the claim was judged.
    verification.extractions = record.numbers.size();
    verification.cardId = verdict.cardId;
    verification.prize = prizeKey(verdict.prize);
    verification.valid = verdict.isValid();
    verification.text = verdict.text;
    // The card number is checked before the transaction, so a bad verdict writes nothing.
    if (!isCardId(verification.cardId))
        throw Failure(QStringLiteral("Numero di cartella non valido: %1").arg(QString::number(verification.cardId)));
    inTransaction([&] {
        checkGameUnchanged();
        Statement(m_db, m_path, QStringLiteral("INSERT INTO Verifiche (Partita, Ora, Estratti, Cartella, Premio, Valida, Esito) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?)"))
            .bind(1, m_selected).bind(2, timeText(time)).bind(3, verification.extractions).bind(4, verification.cardId)
            .bind(5, verification.prize).bind(6, verification.valid ? 1 : 0).bind(7, verification.text)
            .run();
    });
    record.verifications.append(verification);
}

// Only updates an existing key of the game; it runs inside the caller's transaction.
void GameFile::setGameValue(int game, const QString &key, const QString &value)
{
    Statement(m_db, m_path, QStringLiteral("UPDATE Partite SET Valore = ? WHERE Partita = ? AND Chiave = ?"))
        .bind(1, value).bind(2, game).bind(3, key).run();
}

// Place and notes are written in one transaction, without the draw check the other record methods
// make.
void GameFile::setPlaceAndNotes(const QString &place, const QString &notes)
{
    GameRecord &record = selected();
    inTransaction([&] {
        setGameValue(m_selected, QStringLiteral("luogo"), place);
        setGameValue(m_selected, QStringLiteral("note"), notes);
    });
    record.place = place;
    record.notes = notes;
}

void GameFile::setConcluded(const QDateTime &time)
{
    GameRecord &record = selected();
    // Concluding twice does nothing and keeps the first end time.
    if (record.concluded)
        return;
    inTransaction([&] {
        checkGameUnchanged();
        setGameValue(m_selected, QStringLiteral("conclusa"), QStringLiteral("1"));
        setGameValue(m_selected, QStringLiteral("fine"), timeText(time));
    });
    record.concluded = true;
    record.ended = time;
}

// Lists the game files in the folder that hold at least one game not concluded; a file that fails
// to open is skipped.
QStringList GameFile::unfinishedGames(const QString &folder)
{
    QStringList unfinished;
    // QDir::Time sorts by modification time, newest first.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.") + fileSuffix()}, QDir::Files, QDir::Time);
    for (const QFileInfo &info : files) {
        try {
            // The file is closed at the end of each pass, when file goes out of scope.
            const GameFile file = open(info.absoluteFilePath());
            for (const auto &game : file.m_games) {
                if (!game->concluded) {
                    unfinished.append(info.absoluteFilePath());
                    break;
                }
            }
        } catch (const Failure &) {
            // Not a game file of ours, or unreadable: nothing to resume there.
        }
    }
    return unfinished;
}

QString GameFile::defaultFileName(const QDateTime &started)
{
    // A name from the start time to the second; createFile refuses a name that already exists, so
    // two games started in the same second cannot overwrite each other.
    return QStringLiteral("partita-%1.%2").arg(started.toString(QStringLiteral("yyyyMMdd-HHmmss")), fileSuffix());
}

QString GameFile::defaultEveningFileName(const QDateTime &created)
{
    // The same pattern as for a game, from the evening's creation time.
    return QStringLiteral("serata-%1.%2").arg(created.toString(QStringLiteral("yyyyMMdd-HHmmss")), fileSuffix());
}

} // namespace game
