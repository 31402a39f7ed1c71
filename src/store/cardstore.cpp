#include "store/cardstore.h"

#include "base/failure.h"
#include "base/outputfile.h"
#include "store/databasetext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

QString selectionQuery(int cardCount)
{
    return QLatin1String(selectionQueryPrefix) + QString::number(cardCount);
}

QString connectionStringValue(const QString &connectionString, QStringView key)
{
    const QStringView trimmedKey = key.trimmed();
    for (QStringView pair : QStringView(connectionString).split(u';')) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            continue;
        if (pair.first(equals).trimmed().compare(trimmedKey, Qt::CaseInsensitive) == 0)
            return pair.sliced(equals + 1).trimmed().toString();
    }
    return {};
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Negative zero would print "-0"; the sheet shows zero as "0".
        if (number == 0)
            return QStringLiteral("0");
        return QString::number(number, 'g', 15);
    }
    case QMetaType::QByteArray:
        // A blob has no text of its own; QVariant would decode it as UTF-8.
        return {};
    default:
        return value.canConvert<QString>() ? value.toString() : QString();
    }
}

namespace {

QString fileFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile aprire il file '%1': %2").arg(path, reason);
}

QString statementFailure(sqlite3 *db)
{
    return QCoreApplication::translate("QSQLiteResult", "Unable to execute statement") + QStringLiteral(": ")
           + sqliteText(db);
}

// An identifier in double quotes, for SQL.
QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString timeLimitText(int seconds)
{
    return QStringLiteral("la lettura dell'archivio delle cartelle dura troppo (più di %1 secondi)").arg(seconds);
}

constexpr int connectSeconds = 30;

// A printed field of a card: where it is in a query's rows, and which cell
// (0 for the card number).
struct CardField
{
    int field;
    int cell;
};

std::vector<CardField> cardFields(const QStringList &names)
{
    std::vector<CardField> fields;
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(QLatin1String(idColumn), Qt::CaseInsensitive) == 0)
            fields.push_back({i, 0});
        for (int cell = 1; cell <= cellColumnCount; ++cell) {
            if (names.at(i).compare(cellColumn(cell), Qt::CaseInsensitive) == 0)
                fields.push_back({i, cell});
        }
    }
    return fields;
}

// The last row holds a card field longer than a cell shows.
Failure cellTooLong(const Snapshot &rows, const CardField &tooLong, const std::vector<CardField> &fields)
{
    const int row = rows.rowCount() - 1;
    const QVariant value = rows.value(row, tooLong.field);
    const qsizetype size = value.typeId() == QMetaType::QString ? value.toString().toUtf8().size()
                                                                : value.toByteArray().size();
    const auto id = std::find_if(fields.begin(), fields.end(), [](const CardField &f) { return f.cell == 0; });
    if (tooLong.cell == 0 || id == fields.end()) {
        return Failure(QStringLiteral("nell'archivio delle cartelle c'è un valore di %1 byte, troppo lungo per una "
                                      "cella (al massimo %2)").arg(QString::number(size), QString::number(maxCellBytes)));
    }
    return Failure(QStringLiteral("nell'archivio delle cartelle la cartella %1 ha in %2 un valore di %3 byte, "
                                  "troppo lungo per una cella (al massimo %4)")
                       .arg(valueText(rows.value(row, id->field)), cellColumn(tooLong.cell), QString::number(size),
                            QString::number(maxCellBytes)));
}

} // namespace

// Connection

Connection::Connection()
{
    static std::atomic<int> connectionCount = 0;
    m_connectionName = QStringLiteral("numerella-card-store-%1").arg(++connectionCount);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Connection::setConnectionString(const QString &text)
{
    m_connectionString = text;
    m_file = connectionStringValue(text, u"Data Source");
}

void Connection::setDatabaseFile(const QString &path)
{
    m_connectionString.clear();
    m_file = path;
}

void Connection::open()
{
    if (isConnected())
        return;
    const QString path = QDir::current().absoluteFilePath(m_file);
    const std::optional<FileState> state = fileState(path);
    if (!state) {
        if (errno == ENOENT)
            throw Failure(QStringLiteral("Impossibile trovare il file '%1'.").arg(path));
        if (errno != 0)
            throw Failure(fileFailure(path, base::systemErrorText(errno)));
        throw Failure(fileFailure(path, QFileInfo(path).isDir() ? base::systemErrorText(EISDIR)
                                                                : QStringLiteral("non è un file normale")));
    }
    SqliteHeader header;
    try {
        header = readSqliteHeader(path, *state);
    } catch (const Failure &failure) {
        throw Failure(fileFailure(path, failure.message()));
    }
    if (header.cutShort)
        throw Failure(fileFailure(path, italianDatabaseText(QStringLiteral("database disk image is malformed"))));

    // Read-only and shared: SQLite neither creates a missing file nor writes
    // a journal, and takes a shared lock only while a query reads. A store in
    // WAL mode would still get a log and an index beside it, and could not
    // be read at all in a read-only folder; one whose log is absent holds
    // every change in the file itself, so it is read as immutable, without
    // locks or side files. A writer that starts later makes a log, which
    // isCurrent() notices, and the next connection shares it.
    const bool immutable = header.wal && !state->hasWal;
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))
                        + (immutable ? QStringLiteral("?immutable=1") : QStringLiteral("?mode=ro"));
    QSqlDatabase db = database();
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!db.open())
        throw Failure(fileFailure(path, databaseFailureText(db.lastError())));

    m_path = path;
    m_state = *state;
    try {
        sqlite3 *connection = handle();
        sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, maxValueBytes);
        DeadlineGuard deadline(connection, connectSeconds);
        try {
            // SQLite opens any file lazily; reading the schema now makes a
            // file that is no database, or one locked by a writer, fail to
            // connect. A damaged store must never print as cards: a quick
            // check of every page costs some 2 ms for 6000 cards and some
            // 0.3 s for a million rows.
            runStatement(connection, QStringLiteral("select count(*) from sqlite_master"));
            const QStringList check = runStatement(connection, QStringLiteral("PRAGMA quick_check(1)"));
            if (check != QStringList{QStringLiteral("ok")})
                throw Failure(italianDatabaseText(QStringLiteral("database disk image is malformed")));
            prepareCardView();
        } catch (const Failure &) {
            if (deadline.passed())
                throw Failure(timeLimitText(connectSeconds));
            throw;
        }
    } catch (const Failure &failure) {
        close();
        throw Failure(fileFailure(path, failure.message()));
    }
}

// Card numbers are compared by value whatever the column's declared type or
// a row's storage class: a store made by the sqlite3 shell's CSV import types
// ID as TEXT, where 10 sorts before 9. A view in the connection's own
// memory, named like the table and so found first, gives ID as a whole
// number, or Null where the value is no whole number; the queries run
// unchanged. Only an INTEGER PRIMARY KEY holds whole numbers already.
void Connection::prepareCardView()
{
    sqlite3 *connection = handle();
    const QString table = quoted(QString::fromLatin1(tableName));
    QStringList columns;
    QString id;
    bool wholeNumbersOnly = false;
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = "PRAGMA main.table_info(" + table.toUtf8() + ")";
        if (sqlite3_prepare_v2(connection, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            const QString message = sqliteText(connection);
            sqlite3_finalize(statement);
            throw Failure(message);
        }
        int primaryKeys = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 2)));
            const int primaryKey = sqlite3_column_int(statement, 5);
            primaryKeys += primaryKey > 0;
            columns << name;
            if (name.compare(QLatin1String(idColumn), Qt::CaseInsensitive) == 0 && id.isNull()) {
                id = name;
                wholeNumbersOnly = primaryKey == 1 && type.compare(u"INTEGER", Qt::CaseInsensitive) == 0;
            }
        }
        const int result = sqlite3_finalize(statement);
        if (result != SQLITE_OK)
            throw Failure(sqliteText(connection));
        wholeNumbersOnly = wholeNumbersOnly && primaryKeys == 1;
    }
    if (id.isNull())
        return;   // the queries report the missing table or column themselves
    if (wholeNumbersOnly) {
        // A table WITHOUT ROWID keeps its INTEGER PRIMARY KEY as an ordinary column.
        const QStringList sql = runStatement(
            connection, QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = %1 COLLATE NOCASE")
                            .arg(u'\'' + QString::fromLatin1(tableName) + u'\''));
        if (sql.size() == 1 && !sql.first().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
            return;
    }

    const QString value = quoted(id);
    const QString cardNumber = QStringLiteral(
        "CASE typeof(%1)"
        " WHEN 'integer' THEN %1"
        " WHEN 'real' THEN CASE WHEN %1 = CAST(%1 AS INTEGER) THEN CAST(%1 AS INTEGER) END"
        " WHEN 'text' THEN CASE WHEN trim(%1) <> '' AND trim(%1) NOT GLOB '*[^0-9]*' AND length(trim(%1)) <= 18"
        " THEN CAST(trim(%1) AS INTEGER) END"
        " END AS %1").arg(value);
    QStringList selected;
    for (const QString &column : columns)
        selected << (column == id ? cardNumber : quoted(column));
    runStatement(connection, QStringLiteral("PRAGMA temp_store = MEMORY"));
    runStatement(connection, QStringLiteral("CREATE TEMP VIEW %1 AS SELECT %2 FROM main.%1")
                                 .arg(table, selected.join(QStringLiteral(", "))));
}

void Connection::close()
{
    database().close();
    m_path.clear();
}

bool Connection::isConnected() const
{
    return database().isOpen();
}

bool Connection::isCurrent() const
{
    if (!isConnected())
        return false;
    const std::optional<FileState> state = fileState(m_path);
    return state && *state == m_state;
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

sqlite3 *Connection::handle() const
{
    return sqliteHandle(database());
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant driverHandle = db.driver()->handle();
    if (!driverHandle.isValid() || qstrcmp(driverHandle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(driverHandle.constData());
}

namespace {

// A card store's schema: the table Cartelle and no other table, view or trigger.
bool hasCardStoreSchema(sqlite3 *connection)
{
    const QString table = u'\'' + QString::fromLatin1(tableName) + u'\'';
    const QStringList cards = runStatement(connection, QStringLiteral(
        "SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = %1 COLLATE NOCASE").arg(table));
    const QStringList others = runStatement(connection, QStringLiteral(
        "SELECT count(*) FROM main.sqlite_master WHERE type IN ('table', 'view', 'trigger')"
        " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> %1 COLLATE NOCASE").arg(table));
    return cards == QStringList{QStringLiteral("1")} && others == QStringList{QStringLiteral("0")};
}

// The schema as the file itself holds it, read as immutable: a store whose
// last write was cut has a journal that SQLite must roll back before a
// connection may read, which a read-only one cannot do.
bool fileAloneHasCardStoreSchema(const QString &path)
{
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))
                        + QStringLiteral("?immutable=1");
    sqlite3 *connection = nullptr;
    bool cardStore = false;
    if (sqlite3_open_v2(uri.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        == SQLITE_OK) {
        sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        try {
            DeadlineGuard deadline(connection, connectSeconds);
            cardStore = hasCardStoreSchema(connection);
        } catch (const Failure &) {
            cardStore = false;
        }
    }
    sqlite3_close(connection);
    return cardStore;
}

} // namespace

bool isReplaceableCardStore(const QString &path)
{
    Connection connection;
    connection.setDatabaseFile(path);
    try {
        connection.open();
    } catch (const Failure &) {
        return fileAloneHasCardStoreSchema(path);
    }
    try {
        return hasCardStoreSchema(connection.handle());
    } catch (const Failure &) {
        return false;
    }
}

// QueryDataSet

QueryDataSet::QueryDataSet(Connection *connection)
    : m_connection(connection)
{
}

void QueryDataSet::open()
{
    if (m_active)
        return;
    if (m_connection->isConnected() && !m_connection->isCurrent())
        m_connection->close();
    if (!m_connection->isConnected())
        m_connection->open();

    try {
        m_snapshot = read();
    } catch (const std::bad_alloc &) {
        throw Failure(italianDatabaseText(QStringLiteral("out of memory")));
    }
    m_active = true;
}

Snapshot QueryDataSet::read()
{
    sqlite3 *connection = m_connection->handle();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection, m_commandText.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        const QString message = statementFailure(connection);
        sqlite3_finalize(statement);
        throw Failure(message);
    }
    struct Finalizer
    {
        sqlite3_stmt *statement;
        ~Finalizer() { sqlite3_finalize(statement); }
    } finalizer{statement};

    Snapshot snapshot;
    QStringList names;
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        names << QString::fromUtf8(sqlite3_column_name(statement, i));
    snapshot.setFieldNames(names);

    const std::vector<CardField> printed = cardFields(names);
    DeadlineGuard deadline(connection, m_limits.seconds);
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        snapshot.appendRow(statement);
        // A card's value too long to print is refused at its row, before
        // more such rows fill the memory.
        for (const CardField &field : printed) {
            if (snapshot.longestValue(field.field) > maxCellBytes)
                throw cellTooLong(snapshot, field, printed);
        }
        if (snapshot.rowCount() > m_limits.rows) {
            throw Failure(QStringLiteral("l'archivio delle cartelle dà troppe righe (più di %1)")
                              .arg(QLocale(QLocale::Italian).toString(m_limits.rows)));
        }
        // Checked at every row: a row of huge cells passes the bound at once.
        if (snapshot.byteSize() > m_limits.bytes) {
            throw Failure(QStringLiteral("l'archivio delle cartelle richiede troppa memoria (più di %1 MB)")
                              .arg(m_limits.bytes >> 20));
        }
    }
    if (result != SQLITE_DONE) {
        if (deadline.passed())
            throw Failure(timeLimitText(m_limits.seconds));
        // A page that cannot be read halfway through ends the rows too.
        throw Failure(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row") + QStringLiteral(": ")
                      + sqliteText(connection));
    }
    return snapshot;
}

void QueryDataSet::close()
{
    m_active = false;
    m_snapshot = Snapshot();
}

QString QueryDataSet::text(int row, int field) const
{
    if (row < 0 || row >= m_snapshot.rowCount() || field < 0 || field >= m_snapshot.fieldCount())
        return {};
    const int code = m_snapshot.smallNumberCode(row, field);
    if (code < 0)
        return valueText(m_snapshot.value(row, field));
    if (code == 0)
        return {};
    // Shared texts for 0 to 254: walking a selection then allocates nothing.
    static const std::array<QString, 255> numbers = [] {
        std::array<QString, 255> texts;
        for (int number = 0; number < int(texts.size()); ++number)
            texts[size_t(number)] = QString::number(number);
        return texts;
    }();
    return numbers[size_t(code - 1)];
}

void QueryDataSet::checkCardFields() const
{
    QList<int> fields{fieldIndex(QLatin1String(idColumn))};
    for (int cell = 1; cell <= cellColumnCount; ++cell)
        fields << fieldIndex(cellColumn(cell));
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i) < 0) {
            throw Failure(QStringLiteral("nell'archivio delle cartelle manca la colonna %1 (una cartella ha "
                                         "le colonne %2 e da %3 a %4)")
                              .arg(i == 0 ? QLatin1String(idColumn) : cellColumn(i), QLatin1String(idColumn),
                                   cellColumn(1), cellColumn(cellColumnCount)));
        }
    }
}

int QueryDataSet::fieldIndex(const QString &name) const
{
    const QStringList names = m_snapshot.fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// DBPipeline

void DBPipeline::prepare()
{
    QueryDataSet *dataSet = m_source->dataSet();
    if (!dataSet->isActive())
        dataSet->open();
    dataSet->checkCardFields();
}

int DBPipeline::rowCount() const
{
    return m_source->dataSet()->rowCount();
}

int DBPipeline::fieldIndex(const QString &name) const
{
    return m_source->dataSet()->fieldIndex(name);
}

QString DBPipeline::text(int row, int field) const
{
    return m_source->dataSet()->text(row, field);
}

} // namespace store
