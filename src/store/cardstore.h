#pragma once

#include "base/datapipeline.h"
#include "store/snapshot.h"
#include "store/sqlitefile.h"
#include "store/storenames.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>


struct sqlite3;

// The card store: a SQLite file opened read-only and shared, reached through
// a small data chain named as in the main window: connection, query data set,
// data source, report pipeline. Every failure is thrown as Failure carrying
// the data layer's own message, in Italian.
namespace store {

// "SELECT * FROM CARTELLE WHERE ID >= 1 AND ID <=" followed directly by the count.
QString selectionQuery(int cardCount);

// The value of one key of a "key=value;key=value;" connection string, the key
// matched without regard to case, key and value trimmed; empty if absent.
QString connectionStringValue(const QString &connectionString, QStringView key);

// A cell value as the sheet prints it: Null and empty text print nothing,
// numbers in general format with at most 15 significant digits, text
// unchanged, anything else (a blob) nothing.
QString valueText(const QVariant &value);

// SQLite's own handle of an open connection made by Qt's driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The file is the connection string's data source...
    void setConnectionString(const QString &text);
    QString connectionString() const { return m_connectionString; }
    // ...or a path given as it is, whatever characters its name holds.
    void setDatabaseFile(const QString &path);
    QString databaseFile() const { return m_file; }

    // Connects to the file, resolved against the working folder at this
    // moment. Opens only a regular file, never creates, locks out or writes
    // anything, and refuses a damaged one. A missing file's message names
    // the full path tried.
    void open();
    void close();
    bool isConnected() const;
    // False once the file at the connected path is another one, has changed,
    // or is gone: the connection then reads what is no longer the store.
    bool isCurrent() const;

    QSqlDatabase database() const;
    sqlite3 *handle() const;

private:
    void prepareCardView();

    QString m_connectionString;
    QString m_file;
    QString m_connectionName;   // unique QSqlDatabase connection name
    QString m_path;             // absolute, while connected
    FileState m_state;
};

// The longest card number or cell value read: room for any 64-bit whole
// number (20 characters) and any real in the sheet's 15 digits (22), far
// more than a cell's box shows.
inline constexpr int maxCellBytes = 32;

// The longest single value the store's connection makes, checked by SQLite
// before it builds one: a view of huge blobs or texts fails at the first.
inline constexpr int maxValueBytes = 1 << 20;

// Bounds on one query's snapshot, far above any real store, so that a view
// without end or a looping one ends in a message instead of a hang or a crash.
struct ReadLimits
{
    qint64 rows = 20'000'000;
    qint64 bytes = qint64(1) << 30;
    int seconds = 30;
};

// True when the file at path is a card store that a new one may replace:
// its only table is Cartelle, so that no game, evening or other program's
// database is ever taken for one. The schema is read as a store is opened,
// or, for a file that cannot be opened so (a cut write's journal beside it,
// damage past the schema), from the file alone.
bool isReplaceableCardStore(const QString &path);

// A query whose result is read whole when it opens: a client-side snapshot
// walkable from its first row any number of times.
class QueryDataSet
{
public:
    explicit QueryDataSet(Connection *connection);

    Connection *connection() const { return m_connection; }
    void setCommandText(const QString &sql) { m_commandText = sql; }
    QString commandText() const { return m_commandText; }
    void setReadLimits(const ReadLimits &limits) { m_limits = limits; }

    // Connects first when the connection is closed, or connects again when
    // the store's file was replaced or changed since. On failure the data
    // set stays closed and the message is the data layer's.
    void open();
    void close();
    bool isActive() const { return m_active; }

    int rowCount() const { return m_snapshot.rowCount(); }
    QStringList fieldNames() const { return m_snapshot.fieldNames(); }
    int fieldIndex(const QString &name) const;   // without regard to case; -1 if absent
    QVariant value(int row, int field) const { return m_snapshot.value(row, field); }
    // valueText(value(row, field)), faster for the cells of a card.
    QString text(int row, int field) const;

    // Throws unless the rows are cards as the sheet prints them: the fields
    // ID and Campo1 to Campo27 are all there (a renamed column would print
    // blank cells). A value of theirs longer than a cell shows
    // (maxCellBytes), which would only cost the layout its time, is refused
    // already as the rows are read.
    void checkCardFields() const;

private:
    Snapshot read();

    Connection *m_connection;
    QString m_commandText;
    ReadLimits m_limits;
    bool m_active = false;
    Snapshot m_snapshot;
};

class DataSource
{
public:
    explicit DataSource(QueryDataSet *dataSet) : m_dataSet(dataSet) {}
    QueryDataSet *dataSet() const { return m_dataSet; }

private:
    QueryDataSet *m_dataSet;
};

// Feeds a report from the data source's data set; opens the data set itself
// when a report starts on a closed one (see prepare()).
class DBPipeline : public base::DataPipeline
{
public:
    explicit DBPipeline(DataSource *source) : m_source(source) {}

    // Opens the data set if closed; call before a run starts.
    void prepare();
    QueryDataSet *dataSet() const { return m_source->dataSet(); }

    int rowCount() const override;
    int fieldIndex(const QString &name) const override;
    QString text(int row, int field) const override;

private:
    DataSource *m_source;
};

} // namespace store
