/*
 * Checks the store layer that reads the SQLite card file Data.prm from the working folder through
 * Connection, QueryDataSet, DataSource and DBPipeline, each after the first built on a pointer to
 * the one before. Tests write their fixtures with runSql over a separate QSQLITE connection, then
 * open the chain and compare rows, cell texts and failure messages. Many also compare the file's
 * bytes and the folder listing before and after, so reading is shown to change nothing. init gives
 * every test a fresh temporary working folder and cleanup restores the old one, so the relative
 * Data.prm always names the test's own file. Helpers such as connectionStringValue, selectionQuery
 * and valueText are checked from tables of rows.
 */
#include "base/failure.h"
#include "store/cardstore.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace store;

namespace {

QString programConnectionString()
{
    // The exact string the program uses, so each chain connects as the program would.
    return QString::fromLatin1(cardStoreConnectionString);
}

// The program's data chain over the store in the working folder.
struct Chain
{
    // Declared in this order so each member is built after the one it points to and destroyed
    // before it.
    Connection connection;
    QueryDataSet dataSet{&connection};
    DataSource source{&dataSet};
    DBPipeline pipeline{&source};

    // Only the string is set; the tests below expect no connection until a data set opens.
    Chain() { connection.setConnectionString(programConnectionString()); }
};

// Runs statements on a store file through a read-write connection of its own,
// closed again before returning, as another program would.
bool runSql(const QString &path, const QStringList &statements)
{
    // Each call gets a new connection name, as addDatabase with a name already in use would
    // replace that connection.
    static int fixtureCount = 0;
    const QString name = QStringLiteral("fixture-%1").arg(++fixtureCount);
    // The inner scope ends db and query before removeDatabase, which otherwise warns that the
    // connection is still in use.
    bool ok = true;
    {
        // QSQLITE opens the file read-write and creates it when missing, so a fixture can start
        // from no file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            // If open failed, no statement runs and false is returned; otherwise the first failing
            // statement stops the rest and is logged.
            if (!ok)
                break;
            ok = query.exec(statement);
            if (!ok)
                qWarning() << statement << query.lastError().text();
        }
        // Releases the last statement before closing, so nothing stays active on the file.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Table Cartelle with untyped cells, so a test can store any kind of value,
// and one row per id with Campo1 = 10 * id and Campo27 = id; in one
// transaction, as a commit per row would sync the file thousands of times.
QStringList cardStore(const QList<int> &ids)
{
    // Example: ids {3, 5} give BEGIN, the CREATE, INSERT ... VALUES (3, 30, 3), INSERT ... VALUES
    // (5, 50, 5) and COMMIT; an empty list gives only the empty table. ID is no key, so duplicate
    // ids make duplicate rows.
    QString create = QStringLiteral("CREATE TABLE Cartelle (ID INTEGER");
    for (int i = 1; i <= 27; ++i)
        create += QStringLiteral(", Campo%1").arg(i);
    create += u')';
    QStringList statements{QStringLiteral("BEGIN"), create};
    for (int id : ids)
        statements << QStringLiteral("INSERT INTO Cartelle (ID, Campo1, Campo27) VALUES (%1, %2, %1)").arg(id).arg(10 * id);
    statements << QStringLiteral("COMMIT");
    return statements;
}

QList<int> range(int first, int last)
{
    // Empty when first is above last.
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids << id;
    return ids;
}

// The ID of every row of an open data set, sorted: the store promises no order.
QList<int> selectedIds(const QueryDataSet &dataSet)
{
    QList<int> ids;
    const int field = dataSet.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < dataSet.rowCount(); ++row)
        ids << dataSet.value(row, field).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Opens the data set; the failure's message, if it failed.
std::optional<QString> openFailure(QueryDataSet &dataSet)
{
    // Only Failure is turned into a message; any other exception goes on to the test framework.
    try {
        dataSet.open();
    } catch (const Failure &failure) {
        return failure.message();
    }
    return std::nullopt;
}

// Ways Data.prm can be broken; badStore makes each in its first switch and puts a good store back
// in its second.
enum class Fault {
    Missing, RandomBytes, TextFile, TruncatedHeader, TruncatedPages, CutAtEnd, PageOverwritten, EmptyFile,
    NoTable, NoIdColumn, Locked, Pipe, Folder, MalformedSchema, UnknownModule
};

} // namespace

// Lets Fault be a QTest data column.
Q_DECLARE_METATYPE(Fault)

class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectionStringValue_data();
    void connectionStringValue();
    void selectionQueryText_data();
    void selectionQueryText();
    void valueText_data();
    void valueText();
    void storedValueText_data();
    void storedValueText();

    void selection_data();
    void selection();
    void fieldsFoundWithoutCase_data();
    void fieldsFoundWithoutCase();
    void dataSetConnectsWhenNeeded();
    void pipelineOpensClosedDataSet();
    void snapshotHoldsNoLock();
    void sessionLeavesStoreUntouched();
    void badStore_data();
    void badStore();
    void failedSelectionDropsEarlierRows();
    void refusedQueryInItalian_data();
    void refusedQueryInItalian();
    void storeFoundInWorkingFolder();
    void connectionNamesAreOwn();
    void cardNumbersByValue_data();
    void cardNumbersByValue();
    void replacedStoreIsReadAgain();
    void walStoreLeavesNothingBeside_data();
    void walStoreLeavesNothingBeside();
    void selectionIsBounded_data();
    void selectionIsBounded();
    void cardFieldsChecked_data();
    void cardFieldsChecked();
    void hostileStoreInItalian_data();
    void hostileStoreInItalian();
    void onlyCardStoresAreReplaceable_data();
    void onlyCardStoresAreReplaceable();

private:
    // The folder is the current one after init, so this is the very file the program's relative
    // Data.prm names.
    QString storePath() const { return m_folder->filePath(QStringLiteral("Data.prm")); }

    // Taken when the test object is built, before any init changes the working folder.
    QString m_startFolder = QDir::currentPath();
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Every test runs in a fresh working folder, where the program looks for Data.prm.
void TestStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir::setCurrent(m_folder->path()));
}

void TestStore::cleanup()
{
    // The old folder is made current again before the temporary one is removed.
    QDir::setCurrent(m_startFolder);
    m_folder.reset();
}

void TestStore::connectionStringValue_data()
{
    // The rows cover the parsing rules: keys match without case and only as whole keys, blanks
    // around key and value are trimmed, only the first '=' splits, and a missing key or a segment
    // without '=' gives an empty value.
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("program's data source") << programConnectionString() << "Data Source" << "Data.prm";
    QTest::newRow("program's mode") << programConnectionString() << "Mode" << "Share Deny None";
    QTest::newRow("program's provider") << programConnectionString() << "Provider" << "Microsoft.Jet.OLEDB.4.0";
    QTest::newRow("key in other case") << "provider=x;DATA SOURCE=Carte.prm;" << "data source" << "Carte.prm";
    QTest::newRow("blanks around key and value") << " Data Source = a b.prm ;Mode=Read" << "Data Source" << "a b.prm";
    QTest::newRow("no final semicolon") << "Mode=Read;Data Source=y.prm" << "Data Source" << "y.prm";
    QTest::newRow("equals sign in value") << "Data Source=a=b.prm;" << "Data Source" << "a=b.prm";
    QTest::newRow("longer key is another key") << "Data Sources=x;Data Source=y;" << "Data Source" << "y";
    QTest::newRow("key absent") << "Provider=x;Mode=Read;" << "Data Source" << "";
    QTest::newRow("segment without equals") << "Data Source;Mode=Read" << "Data Source" << "";
    QTest::newRow("empty string") << "" << "Data Source" << "";
}

void TestStore::connectionStringValue()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(store::connectionStringValue(connectionString, key), value);
}

void TestStore::selectionQueryText_data()
{
    QTest::addColumn<int>("cardCount");
    QTest::addColumn<QString>("text");

    // Compared character for character, down to the missing blank after "<=".
    QTest::newRow("1") << 1 << "SELECT * FROM CARTELLE WHERE ID >= 1 AND ID <=1";
    QTest::newRow("25") << 25 << "SELECT * FROM CARTELLE WHERE ID >= 1 AND ID <=25";
    QTest::newRow("6000") << 6000 << "SELECT * FROM CARTELLE WHERE ID >= 1 AND ID <=6000";
}

void TestStore::selectionQueryText()
{
    QFETCH(int, cardCount);
    QFETCH(QString, text);
    QCOMPARE(selectionQuery(cardCount), text);
}

void TestStore::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    // Null, empty and blob values all give empty text; text is kept as stored, blanks and leading
    // zeros included.
    QTest::newRow("invalid") << QVariant() << "";
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<qlonglong>()) << "";
    QTest::newRow("null text") << QVariant(QString()) << "";
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "";
    QTest::newRow("text with blanks") << QVariant(QStringLiteral(" 7 ")) << " 7 ";
    QTest::newRow("text with leading zero") << QVariant(QStringLiteral("07")) << "07";
    QTest::newRow("integer zero") << QVariant(qlonglong(0)) << "0";
    QTest::newRow("integer") << QVariant(qlonglong(7)) << "7";
    QTest::newRow("negative integer") << QVariant(-3) << "-3";
    QTest::newRow("no thousands separator") << QVariant(qlonglong(1234567)) << "1234567";
    QTest::newRow("real zero") << QVariant(0.0) << "0";
    QTest::newRow("real negative zero") << QVariant(-0.0) << "0";
    QTest::newRow("whole real") << QVariant(7.0) << "7";
    QTest::newRow("real with fraction") << QVariant(2.5) << "2.5";
    // 0.1 + 0.2 is 0.30000000000000004 as a double; at 15 significant digits it prints as 0.3.
    // Negative zero prints as plain 0.
    QTest::newRow("real rounded to 15 digits") << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("15 significant digits") << QVariant(123456789.012345) << "123456789.012345";
    QTest::newRow("float") << QVariant(1.5f) << "1.5";
    QTest::newRow("blob") << QVariant(QByteArray("12")) << "";
}

void TestStore::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(store::valueText(value), text);
}

// The same rule for values as SQLite hands them over.
void TestStore::storedValueText_data()
{
    QTest::addColumn<QString>("sqlValue");
    QTest::addColumn<QString>("text");

    QTest::newRow("null") << "NULL" << "";
    QTest::newRow("empty text") << "''" << "";
    QTest::newRow("text with blanks") << "' 7 '" << " 7 ";
    QTest::newRow("zero") << "0" << "0";
    QTest::newRow("integer") << "42" << "42";
    QTest::newRow("large integer") << "1234567" << "1234567";
    QTest::newRow("whole real") << "7.0" << "7";
    QTest::newRow("real") << "2.5" << "2.5";
    QTest::newRow("real sum") << "0.1 + 0.2" << "0.3";
    QTest::newRow("blob") << "x'3132'" << "";
}

void TestStore::storedValueText()
{
    QFETCH(QString, sqlValue);
    QFETCH(QString, text);
    // sqlValue enters the INSERT as SQL, so "0.1 + 0.2" is summed by SQLite before it is stored.
    QVERIFY(runSql(storePath(), cardStore({}) << QStringLiteral("INSERT INTO Cartelle (ID, Campo5) VALUES (1, %1)").arg(sqlValue)));

    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(selectionQuery(1));
    pipeline.prepare();

    QCOMPARE(pipeline.rowCount(), 1);
    // The cell is read through the pipeline, the path the sheet prints from.
    QCOMPARE(pipeline.text(0, pipeline.fieldIndex(QStringLiteral("Campo5"))), text);
}

// The selection is a range of card numbers, not a number of rows.
void TestStore::selection_data()
{
    QTest::addColumn<QList<int>>("storedIds");
    QTest::addColumn<int>("cardCount");
    QTest::addColumn<QList<int>>("selectedIds");

    // Out of order, with -1 and 0 below the first card, gaps, and 2 twice: count 5 selects the IDs
    // from 1 to 5 present, so 1, 2, 2, 4.
    const QList<int> gappy{7, -1, 2, 0, 1, 10, 2, 4};
    QTest::newRow("count 1") << gappy << 1 << QList<int>{1};
    QTest::newRow("gaps and duplicates") << gappy << 5 << QList<int>{1, 2, 2, 4};
    QTest::newRow("count equal to highest id") << gappy << 10 << QList<int>{1, 2, 2, 4, 7, 10};
    QTest::newRow("fewer cards than count") << gappy << 6000 << QList<int>{1, 2, 2, 4, 7, 10};
    // Every ID lies above 25, so nothing is selected, not the first 25 rows.
    QTest::newRow("numbering above count") << range(50, 60) << 25 << QList<int>{};
    QTest::newRow("count 25 of 6000") << range(1, 6000) << 25 << range(1, 25);
    QTest::newRow("count 6000 of 6010") << range(1, 6010) << 6000 << range(1, 6000);
}

void TestStore::selection()
{
    QFETCH(QList<int>, storedIds);
    QFETCH(int, cardCount);
    QFETCH(QList<int>, selectedIds);
    QVERIFY(runSql(storePath(), cardStore(storedIds)));

    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    // The start query is expected to read every row, -1, 0 and duplicates included: 8 for the
    // gappy list.
    dataSet.setCommandText(QString::fromLatin1(startQuery));
    dataSet.open();
    QCOMPARE(dataSet.rowCount(), storedIds.size());

    dataSet.close();
    dataSet.setCommandText(selectionQuery(cardCount));
    dataSet.open();
    QVERIFY(dataSet.isActive());
    // The :: reaches the helper, as the local QList shares its name.
    QCOMPARE(::selectedIds(dataSet), selectedIds);

    // Every row carries its own card, not a copy of another's.
    const int campo1 = dataSet.fieldIndex(QStringLiteral("Campo1"));
    const int id = dataSet.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < dataSet.rowCount(); ++row)
        QCOMPARE(dataSet.value(row, campo1).toInt(), 10 * dataSet.value(row, id).toInt());
}

void TestStore::fieldsFoundWithoutCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("ID") << "ID" << "3";
    QTest::newRow("id") << "id" << "3";
    QTest::newRow("Campo1 stored as CAMPO1") << "Campo1" << "30";
    QTest::newRow("CAMPO2 stored as campo2") << "CAMPO2" << "31";
    QTest::newRow("Campo27 stored as CaMpO27") << "Campo27" << "32";
    QTest::newRow("absent field") << "Campo28" << "";
}

void TestStore::fieldsFoundWithoutCase()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QString middle;
    // Campo3 to Campo26 in plain case, placed between the odd-cased columns written out below.
    for (int cell = 3; cell <= 26; ++cell)
        middle += QStringLiteral(", Campo%1").arg(cell);
    // A lower-case table name, an extra Note column first, and ID and cells in mixed case.
    QVERIFY(runSql(storePath(), {QStringLiteral("CREATE TABLE cartelle (Note TEXT, id INTEGER, CAMPO1, campo2%1, CaMpO27)").arg(middle),
                                 QStringLiteral("INSERT INTO cartelle (Note, id, CAMPO1, campo2, CaMpO27) VALUES ('extra', 3, 30, 31, 32)")}));

    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(selectionQuery(25));
    pipeline.prepare();

    const int field = pipeline.fieldIndex(name);
    // The index is -1 exactly for the absent field, and its text is then empty.
    QCOMPARE(field == -1, text.isEmpty());
    QCOMPARE(pipeline.text(0, field), text);
}

void TestStore::dataSetConnectsWhenNeeded()
{
    QVERIFY(runSql(storePath(), cardStore({1, 2})));
    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(selectionQuery(25));
    // Setting the query alone does not connect.
    QVERIFY(!connection.isConnected());

    dataSet.open();
    QVERIFY(connection.isConnected());
    QCOMPARE(dataSet.rowCount(), 2);

    // Closing the data set leaves the connection as it is.
    dataSet.close();
    QVERIFY(connection.isConnected());
    QVERIFY(!dataSet.isActive());
    QCOMPARE(dataSet.rowCount(), 0);

    // With the connection closed, the next open reconnects by itself.
    connection.close();
    QVERIFY(!connection.isConnected());
    dataSet.open();
    QVERIFY(connection.isConnected());
    QCOMPARE(dataSet.rowCount(), 2);
}

void TestStore::pipelineOpensClosedDataSet()
{
    QVERIFY(runSql(storePath(), cardStore({1, 2})));
    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(selectionQuery(25));
    // Before prepare the data set is closed and the pipeline has no rows.
    QCOMPARE(pipeline.rowCount(), 0);

    pipeline.prepare();
    QVERIFY(dataSet.isActive());
    QCOMPARE(pipeline.rowCount(), 2);

    // An open data set is walked as it is: a second run must print the same
    // cards, not a fresh read of the store.
    QVERIFY(runSql(storePath(), {QStringLiteral("INSERT INTO Cartelle (ID) VALUES (3)")}));
    pipeline.prepare();
    QCOMPARE(pipeline.rowCount(), 2);
    QCOMPARE(pipeline.text(1, pipeline.fieldIndex(QStringLiteral("Campo27"))), QStringLiteral("2"));
    // Field -1 gives empty text rather than a failure.
    QCOMPARE(pipeline.text(0, -1), QString());
}

// Others may write the store while a selection is open: the selection holds
// no lock and keeps showing what it read.
void TestStore::snapshotHoldsNoLock()
{
    QVERIFY(runSql(storePath(), cardStore({1, 2})));
    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(selectionQuery(25));
    dataSet.open();

    // An exclusive transaction fails while any reader holds the file.
    QVERIFY(runSql(storePath(), {QStringLiteral("BEGIN EXCLUSIVE"),
                                 QStringLiteral("UPDATE Cartelle SET Campo1 = 99 WHERE ID = 1"),
                                 QStringLiteral("INSERT INTO Cartelle (ID, Campo1) VALUES (3, 30)"),
                                 QStringLiteral("COMMIT")}));

    const int campo1 = dataSet.fieldIndex(QStringLiteral("Campo1"));
    QCOMPARE(selectedIds(dataSet), (QList<int>{1, 2}));
    // The open set still shows the values first read: 10 + 20, not 99 + 20.
    QCOMPARE(dataSet.value(0, campo1).toInt() + dataSet.value(1, campo1).toInt(), 10 + 20);

    dataSet.close();
    dataSet.open();
    QCOMPARE(selectedIds(dataSet), (QList<int>{1, 2, 3}));
    int sum = 0;
    for (int row = 0; row < dataSet.rowCount(); ++row)
        sum += dataSet.value(row, campo1).toInt();
    // A fresh open sees the committed change and the new card: 99 + 20 + 30 = 149.
    QCOMPARE(sum, 99 + 20 + 30);
}

void TestStore::sessionLeavesStoreUntouched()
{
    QVERIFY(runSql(storePath(), cardStore(range(1, 40))));
    // Bytes, modification time and folder listing are taken now, to show the session below changes
    // none of them.
    const QByteArray before = fileBytes(storePath());
    const QDateTime modified = QFileInfo(storePath()).lastModified();
    const QStringList entries = folderEntries(m_folder->path());

    {
        Chain chain;
        auto &[connection, dataSet, source, pipeline] = chain;
        connection.open();
        dataSet.setCommandText(QString::fromLatin1(startQuery));
        dataSet.open();
        for (int count : {1, 25, 6000}) {
            dataSet.close();
            dataSet.setCommandText(selectionQuery(count));
            pipeline.prepare();
            // Counts 1, 25 and 6000 over 40 cards give 1, 25 and 40 rows.
            QCOMPARE(pipeline.rowCount(), std::min(count, 40));
        }
        dataSet.close();
        dataSet.setCommandText(QStringLiteral("DELETE FROM Cartelle"));
        // A statement that writes must fail through the data set; the byte comparison below shows
        // no row was deleted.
        QVERIFY(openFailure(dataSet));
        dataSet.close();
        connection.close();
        // The chain ends the session with no connection string at all.
        connection.setConnectionString(QString());
    }

    // No journal or other file is left beside the store.
    QCOMPARE(folderEntries(m_folder->path()), entries);
    QCOMPARE(QFileInfo(storePath()).lastModified(), modified);
    QCOMPARE(fileBytes(storePath()), before);
}

void TestStore::badStore_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("connected");   // after the failure
    QTest::addColumn<QString>("message");   // part of the data layer's text, in Italian

    const QString start = QString::fromLatin1(startQuery);
    const QString selection = selectionQuery(25);
    // %1: the full path of the file looked for.
    QTest::newRow("missing file") << Fault::Missing << start << false << "Impossibile trovare il file '%1'.";
    QTest::newRow("missing file, selection") << Fault::Missing << selection << false << "Impossibile trovare il file '%1'.";
    // Both give SQLite's not-a-database text, in Italian.
    QTest::newRow("random bytes") << Fault::RandomBytes << start << false << "il file non è un database";
    QTest::newRow("text file") << Fault::TextFile << start << false << "il file non è un database";
    QTest::newRow("truncated in header") << Fault::TruncatedHeader << start << false << "il file del database è danneggiato";
    QTest::newRow("truncated after first pages") << Fault::TruncatedPages << selection << false << "il file del database è danneggiato";
    // The pages the header counts, less a few kilobytes: SQLite reads the
    // missing tail as zeros and would hand over blank cards.
    QTest::newRow("cut short at its end") << Fault::CutAtEnd << selection << false << "il file del database è danneggiato";
    QTest::newRow("page overwritten") << Fault::PageOverwritten << selection << false << "il file del database è danneggiato";
    // Opening a pipe would wait for ever for a writer.
    QTest::newRow("pipe") << Fault::Pipe << start << false << "non è un file normale";
    QTest::newRow("folder") << Fault::Folder << selection << false << "è una cartella";
    QTest::newRow("malformed schema") << Fault::MalformedSchema << start << false << "lo schema del database è danneggiato (Rotta) - istruzione SQL incompleta";
    QTest::newRow("unknown module") << Fault::UnknownModule << start << false << "il modulo nessunmodulo non è disponibile";
    // Files SQLite can open leave the connection up: an empty file opens as an empty database, so
    // only the missing table is reported.
    QTest::newRow("empty file") << Fault::EmptyFile << start << true << "la tabella Cartelle non esiste";
    QTest::newRow("no table Cartelle") << Fault::NoTable << start << true << "la tabella Cartelle non esiste";
    QTest::newRow("no table Cartelle, selection") << Fault::NoTable << selection << true << "la tabella Cartelle non esiste";
    QTest::newRow("no column ID") << Fault::NoIdColumn << selection << true << "la colonna ID non esiste";
    // A second connection holds an exclusive transaction on the file throughout the attempts.
    QTest::newRow("locked by a writer") << Fault::Locked << start << false << "il database è bloccato da un altro programma";
}

// A bad store gives the data layer's own message, leaves the chain in a
// known state with nothing written beside the store, and the next open
// tries again from the start.
void TestStore::badStore()
{
    QFETCH(Fault, fault);
    QFETCH(QString, query);
    QFETCH(bool, connected);
    QFETCH(QString, message);
    if (message.contains(u"%1"))
        message = message.arg(storePath());

    const QString goodPath = m_folder->filePath(QStringLiteral("good.db"));
    // A good store of 200 cards is made, kept in memory and removed, so the broken files below are
    // cut from real bytes and good.db is absent from the folder listing.
    QVERIFY(runSql(goodPath, cardStore(range(1, 200))));
    const QByteArray good = fileBytes(goodPath);
    QVERIFY(QFile::remove(goodPath));

    const QString lockerName = QStringLiteral("locker");
    switch (fault) {
    case Fault::Missing:
        break;
    case Fault::RandomBytes: {
        // 4096 bytes from a fixed formula, the same on every run.
        QByteArray bytes(4096, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 151 + 7) % 256);
        QVERIFY(writeFile(storePath(), bytes));
        break;
    }
    case Fault::TextFile:
        QVERIFY(writeFile(storePath(), "ID;Campo1\n1;5\n"));
        break;
    case Fault::TruncatedHeader:
        // 60 bytes, shorter than SQLite's 100-byte file header.
        QVERIFY(writeFile(storePath(), good.left(60)));
        break;
    case Fault::TruncatedPages:
        QVERIFY(writeFile(storePath(), good.left(good.size() / 2)));
        break;
    case Fault::CutAtEnd:
        QVERIFY(writeFile(storePath(), good.left(good.size() - 3000)));
        break;
    case Fault::PageOverwritten: {
        QByteArray bytes = good;
        // Zeroes the 4096 bytes starting 8192 bytes before the end; the file keeps its length.
        bytes.replace(bytes.size() - 8192, 4096, QByteArray(4096, '\0'));
        QVERIFY(writeFile(storePath(), bytes));
        break;
    }
    case Fault::Pipe:
        // mkfifo returns 0 on success; the fifo sits where the store is looked for.
        QCOMPARE(::mkfifo(QFile::encodeName(storePath()).constData(), 0644), 0);
        break;
    case Fault::Folder:
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("Data.prm")));
        break;
    case Fault::MalformedSchema:
    case Fault::UnknownModule: {
        const QString sql = fault == Fault::MalformedSchema ? QStringLiteral("CREATE TABLE Rotta (")
                                                            : QStringLiteral("CREATE VIRTUAL TABLE Cartelle USING nessunmodulo(ID)");
        const QString name = fault == Fault::MalformedSchema ? QStringLiteral("Rotta") : QStringLiteral("Cartelle");
        // Builds a real store, drops Cartelle, then with writable_schema writes a schema row by
        // hand, with root page 0, so SQLite meets the bad entry only when it reads the schema.
        QVERIFY(runSql(storePath(), cardStore({1}) << QStringLiteral("DROP TABLE Cartelle")
                                        << QStringLiteral("PRAGMA writable_schema = ON")
                                        << QStringLiteral("INSERT INTO sqlite_master VALUES ('table', '%1', '%1', 0, '%2')").arg(name, sql)));
        break;
    }
    case Fault::EmptyFile:
        QVERIFY(writeFile(storePath(), QByteArray()));
        break;
    case Fault::NoTable:
        QVERIFY(runSql(storePath(), {QStringLiteral("CREATE TABLE Cartella (ID INTEGER)"), QStringLiteral("INSERT INTO Cartella VALUES (1)")}));
        break;
    case Fault::NoIdColumn:
        QVERIFY(runSql(storePath(), {QStringLiteral("CREATE TABLE Cartelle (Numero INTEGER, Campo1)"), QStringLiteral("INSERT INTO Cartelle VALUES (1, 5)")}));
        break;
    case Fault::Locked: {
        QVERIFY(writeFile(storePath(), good));
        // Opened under its own name; it stays open across both attempts and is released in the
        // second switch.
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockerName);
        locker.setDatabaseName(storePath());
        QVERIFY(locker.open());
        QVERIFY(QSqlQuery(locker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        break;
    }
    }
    // Listed after the fault is made, so only files the chain creates are caught.
    const QStringList entries = folderEntries(m_folder->path());

    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(query);

    // The second attempt shows the first failure left nothing that changes the next one: same
    // message, same state.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const std::optional<QString> failure = openFailure(dataSet);
        QVERIFY(failure);
        QVERIFY2(failure->contains(message, Qt::CaseInsensitive), qPrintable(*failure));
        QVERIFY(!dataSet.isActive());
        QCOMPARE(dataSet.rowCount(), 0);
        QCOMPARE(connection.isConnected(), connected);
        QCOMPARE(folderEntries(m_folder->path()), entries);
    }

    // Fixed as another program would: a store it cannot read is replaced
    // whole; one it can read is changed in place, under the open connection.
    switch (fault) {
    case Fault::Missing:
    case Fault::RandomBytes:
    case Fault::TextFile:
    case Fault::TruncatedHeader:
    case Fault::TruncatedPages:
    case Fault::CutAtEnd:
    case Fault::PageOverwritten:
    case Fault::MalformedSchema:
        QVERIFY(writeFile(storePath(), good));
        break;
    // A pipe or a folder at the path must be removed before a file can be written there.
    case Fault::Pipe:
        QVERIFY(QFile::remove(storePath()));
        QVERIFY(writeFile(storePath(), good));
        break;
    case Fault::Folder:
        QVERIFY(QDir(storePath()).removeRecursively());
        QVERIFY(writeFile(storePath(), good));
        break;
    case Fault::UnknownModule:
        QVERIFY(QFile::remove(storePath()));
        QVERIFY(writeFile(storePath(), good));
        break;
    case Fault::EmptyFile:
    case Fault::NoTable:
    case Fault::NoIdColumn:
        // These stores open, so they are changed in place with SQL under the chain's open
        // connection; the DROP clears the Cartelle without ID.
        QVERIFY(runSql(storePath(), QStringList{QStringLiteral("DROP TABLE IF EXISTS Cartelle")} + cardStore(range(1, 200))));
        break;
    case Fault::Locked:
        // Rolling back releases the exclusive lock; the connection is then closed and removed by
        // name.
        QSqlQuery(QSqlDatabase::database(lockerName)).exec(QStringLiteral("ROLLBACK"));
        QSqlDatabase::database(lockerName).close();
        QSqlDatabase::removeDatabase(lockerName);
        break;
    }

    const std::optional<QString> failure = openFailure(dataSet);
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    QVERIFY(dataSet.isActive());
    QVERIFY(connection.isConnected());
    // The selection query takes cards 1 to 25; the start query takes all 200.
    QCOMPARE(dataSet.rowCount(), query == selectionQuery(25) ? 25 : 200);
}

void TestStore::failedSelectionDropsEarlierRows()
{
    // No ID column, yet the start query reads the one row.
    QVERIFY(runSql(storePath(), {QStringLiteral("CREATE TABLE Cartelle (Numero INTEGER, Campo1)"), QStringLiteral("INSERT INTO Cartelle VALUES (1, 5)")}));
    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(QString::fromLatin1(startQuery));
    dataSet.open();
    QCOMPARE(dataSet.rowCount(), 1);

    dataSet.close();
    dataSet.setCommandText(selectionQuery(25));
    const std::optional<QString> failure = openFailure(dataSet);
    QVERIFY(failure);
    QVERIFY2(failure->contains(QStringLiteral("la colonna ID non esiste")), qPrintable(*failure));
    QVERIFY(!dataSet.isActive());
    QCOMPARE(dataSet.rowCount(), 0);
    // Field names from the earlier successful open are dropped too.
    QCOMPARE(dataSet.fieldNames(), QStringList());
    // The connection stays up, as the file itself opened.
    QVERIFY(connection.isConnected());
}

void TestStore::refusedQueryInItalian_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");

    // Each message is SQLite's English error in Italian, with the quoted name kept as written.
    QTest::newRow("syntax error") << "SELEC * FROM Cartelle" << "errore di sintassi vicino a \"SELEC\"";
    QTest::newRow("incomplete") << "SELECT * FROM" << "istruzione SQL incompleta";
    QTest::newRow("unknown column") << "SELECT Numero FROM Cartelle" << "la colonna Numero non esiste";
}

// SQLite words its errors in English only; the user reads them in Italian,
// with the name SQLite quotes kept, after the driver's own text.
void TestStore::refusedQueryInItalian()
{
    QFETCH(QString, query);
    QFETCH(QString, message);

    QVERIFY(runSql(storePath(), cardStore({1, 2})));
    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(query);
    const std::optional<QString> failure = openFailure(dataSet);
    QVERIFY(failure);
    // The driver's text comes first, then ": " and the translated message.
    QVERIFY2(failure->endsWith(QStringLiteral(": ") + message), qPrintable(*failure));
}

// Data.prm is looked for in the working folder of the moment of connecting,
// not where the connection string was set and not beside the program.
void TestStore::storeFoundInWorkingFolder()
{
    QTemporaryDir other;
    QVERIFY(other.isValid());
    QVERIFY(runSql(storePath(), cardStore({1, 2})));
    // Two stores told apart by their counts: 2 cards here, 3 in the other folder.
    QVERIFY(runSql(other.filePath(QStringLiteral("Data.prm")), cardStore({1, 2, 3})));

    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(selectionQuery(25));

    QVERIFY(QDir::setCurrent(other.path()));
    dataSet.open();
    // The connection is made on this open, with the other folder current, so its 3 cards are read.
    QCOMPARE(dataSet.rowCount(), 3);

    dataSet.close();
    // Closing the connection makes the next open look for Data.prm again.
    connection.close();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    dataSet.open();
    QCOMPARE(dataSet.rowCount(), 2);

    // An open connection stays with the file it found.
    dataSet.close();
    QVERIFY(QDir::setCurrent(other.path()));
    dataSet.open();
    QCOMPARE(dataSet.rowCount(), 2);
}

void TestStore::connectionNamesAreOwn()
{
    // Names already registered, by other tests or fixtures, are left out of the count.
    const QStringList before = QSqlDatabase::connectionNames();
    QString firstName;
    {
        Connection first;
        Connection second;
        const QStringList during = QSqlDatabase::connectionNames();
        // Each Connection adds one named QSqlDatabase under a name of its own.
        QCOMPARE(during.size(), before.size() + 2);
        firstName = first.database().connectionName();
        QVERIFY(firstName != second.database().connectionName());
        QVERIFY(during.contains(firstName));
        QVERIFY(during.contains(second.database().connectionName()));
    }
    // Both names are removed once the objects go out of scope.
    QCOMPARE(QSqlDatabase::connectionNames(), before);

    Connection third;
    // A name is not reused after its connection is gone.
    QVERIFY(third.database().connectionName() != firstName);
}

// Card numbers are compared by value, whatever the column's declared type
// or each row's storage class; a value that is no whole number is no card.
void TestStore::cardNumbersByValue_data()
{
    QTest::addColumn<QString>("idType");
    QTest::addColumn<QStringList>("storedIds");   // SQL literals
    QTest::addColumn<int>("cardCount");
    QTest::addColumn<QList<int>>("selectedIds");

    QStringList texts;
    for (int id = 1; id <= 120; ++id)
        texts << QStringLiteral("'%1'").arg(id);
    // What the sqlite3 shell's CSV import makes: as text, '100' <= '50' and '9' > '50'.
    QTest::newRow("text column, text ids") << "TEXT" << texts << 50 << range(1, 50);
    // With 6000 over 120 text ids, every id is taken.
    QTest::newRow("text column, count 6000") << "TEXT" << texts << 6000 << range(1, 120);
    QTest::newRow("text column, ids not whole") << "TEXT"
        << QStringList{"'1'", "'2.5'", "'abc'", "'3x'", "''", "' 4 '", "'5'"} << 10 << QList<int>{1, 4, 5};
    QTest::newRow("integer column, real and text ids") << "INTEGER"
        << QStringList{"1", "2.5", "3.0", "'abc'", "x'04'", "NULL", "6"} << 10 << QList<int>{1, 3, 6};
    QTest::newRow("untyped column, mixed classes") << ""
        << QStringList{"'7'", "8", "9.0", "9.5", "'10'", "'11'"} << 10 << QList<int>{7, 8, 9, 10};
}

void TestStore::cardNumbersByValue()
{
    QFETCH(QString, idType);
    QFETCH(QStringList, storedIds);
    QFETCH(int, cardCount);
    QFETCH(QList<int>, selectedIds);

    // Only ID and Campo1 exist, ID with the declared type from the row.
    QStringList statements{QStringLiteral("CREATE TABLE Cartelle (ID %1, Campo1 TEXT)").arg(idType)};
    for (const QString &id : storedIds)
        statements << QStringLiteral("INSERT INTO Cartelle VALUES (%1, 'x')").arg(id);
    QVERIFY(runSql(storePath(), statements));
    const QByteArray before = fileBytes(storePath());

    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(selectionQuery(cardCount));
    // Only the card numbers are stored: the data set reads them, the sheet
    // would refuse the missing cells.
    dataSet.open();
    QCOMPARE(::selectedIds(dataSet), selectedIds);
    // The card number prints as the number it is.
    const int id = pipeline.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < pipeline.rowCount(); ++row)
        QCOMPARE(pipeline.text(row, id), QString::number(dataSet.value(row, id).toInt()));
    // Reading leaves the file's bytes as they were.
    QCOMPARE(fileBytes(storePath()), before);
}

// The program keeps its connection, yet prints the file that is at the
// path now: after a replacement, a change in place, or its removal.
void TestStore::replacedStoreIsReadAgain()
{
    QVERIFY(runSql(storePath(), cardStore(range(1, 5))));
    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(selectionQuery(25));
    dataSet.open();
    QCOMPARE(dataSet.rowCount(), 5);

    // Replaced by a rename, as numerella-tool store --force does.
    const QString other = m_folder->filePath(QStringLiteral("nuovo.prm"));
    QVERIFY(runSql(other, cardStore(range(1, 8))));
    // QFile::rename does not overwrite an existing file, so the old store is removed first.
    QVERIFY(QFile::remove(storePath()));
    QVERIFY(QFile::rename(other, storePath()));
    // Only the data set is closed; the connection stays, yet the reopen must see the new file.
    dataSet.close();
    dataSet.open();
    QCOMPARE(selectedIds(dataSet), range(1, 8));

    // Copied over in place, as a file manager does.
    QVERIFY(runSql(other, cardStore(range(1, 3))));
    // Written over the same file, so the path keeps its file while the content changes.
    QVERIFY(writeFile(storePath(), fileBytes(other)));
    dataSet.close();
    dataSet.open();
    QCOMPARE(selectedIds(dataSet), range(1, 3));

    // Moved away: the missing-file message, the connection closed.
    QVERIFY(QFile::rename(storePath(), m_folder->filePath(QStringLiteral("altrove.prm"))));
    dataSet.close();
    const std::optional<QString> failure = openFailure(dataSet);
    QVERIFY(failure);
    QCOMPARE(*failure, QStringLiteral("Impossibile trovare il file '%1'.").arg(storePath()));
    // The failure also closes the connection.
    QVERIFY(!connection.isConnected());
}

void TestStore::walStoreLeavesNothingBeside_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("writerActive");

    QTest::newRow("writable folder") << false << false;
    QTest::newRow("read-only folder") << true << false;
    QTest::newRow("writer at work") << false << true;
}

// A store in WAL mode is read without a log or an index made beside it, in
// a folder where nothing can be made; changes a writer holds in its log are
// read too.
void TestStore::walStoreLeavesNothingBeside()
{
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, writerActive);

    // The journal mode is stored in the file; when the fixture's connection closes, SQLite folds
    // the log back and removes it, so only Data.prm remains.
    QVERIFY(runSql(storePath(), QStringList{QStringLiteral("PRAGMA journal_mode = WAL")} + cardStore(range(1, 10))));
    QCOMPARE(folderEntries(m_folder->path()), QStringList{QStringLiteral("Data.prm")});
    const QByteArray before = fileBytes(storePath());

    const QString writerName = QStringLiteral("wal-writer");
    if (writerActive) {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName);
        writer.setDatabaseName(storePath());
        QVERIFY(writer.open());
        QSqlQuery query(writer);
        // With automatic checkpoints off, the insert of card 11 stays in the writer's log while
        // its connection is open.
        QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO Cartelle (ID) VALUES (11)")));
    }
    // Listed after the writer starts, so its log files count as already there.
    const QStringList entries = folderEntries(m_folder->path());

    // Undoes the read-only setting; it runs before the checks below, so cleanup can still remove
    // the folder.
    std::function<void()> restore = [] {};
    if (readOnlyFolder) {
        if (::geteuid() == 0) {
            // Permissions do not stop root: a read-only mount of the folder over itself does.
            if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), QStringLiteral("-o"), QStringLiteral("ro"),
                                                            m_folder->path(), m_folder->path()}) != 0)
                QSKIP("a read-only folder needs a bind mount, which this machine refuses");
            restore = [this] { QProcess::execute(QStringLiteral("umount"), {m_folder->path()}); };
        } else {
            // Read and search only, for the owner: no file can be made inside.
            QVERIFY(QFile::setPermissions(m_folder->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            restore = [this] { QFile::setPermissions(m_folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); };
        }
        // The folder must really refuse a new file before the store is read.
        QVERIFY(!QFile(m_folder->filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly));
    }
    QList<int> ids;
    std::optional<QString> failure;
    {
        Chain chain;
        auto &[connection, dataSet, source, pipeline] = chain;
        dataSet.setCommandText(selectionQuery(25));
        failure = openFailure(dataSet);
        ids = selectedIds(dataSet);
    }
    restore();
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    // With the writer active, card 11 is read from its log too.
    QCOMPARE(ids, range(1, writerActive ? 11 : 10));
    QCOMPARE(folderEntries(m_folder->path()), entries);
    if (writerActive) {
        QSqlDatabase::database(writerName).close();
        QSqlDatabase::removeDatabase(writerName);
    } else {
        // Without a writer, the file's bytes must be unchanged.
        QCOMPARE(fileBytes(storePath()), before);
    }
}

void TestStore::selectionIsBounded_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("message");

    // Rows without end, and a view that runs for ever without giving one.
    QTest::newRow("rows without end")
        << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT 1 AS ID, x AS Campo1 FROM c"
        << "l'archivio delle cartelle dà troppe righe (più di 100.000)";
    QTest::newRow("endless search")
        << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS ID FROM c WHERE x < 0"
        << "la lettura dell'archivio delle cartelle dura troppo (più di 1 secondi)";
    // Each 1000-byte Note counts in full: 16,777,216 bytes are passed after about 16,800 rows,
    // well before 100,000.
    QTest::newRow("rows too large")
        << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT 1 AS ID, printf('%.*c', 1000, 'x') AS Note FROM c"
        << "l'archivio delle cartelle richiede troppa memoria (più di 16 MB)";
    // In a card's own column the first such value ends the reading.
    QTest::newRow("rows of long cells")
        << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS ID, printf('%.*c', 1000, 'x') AS Campo1 FROM c"
        << "nell'archivio delle cartelle la cartella 1 ha in Campo1 un valore di 1000 byte, troppo lungo per una cella (al massimo 32)";
    // Each value stays under SQLite's bound on one value, but their bytes
    // add up: every one counts in full, at every row.
    QTest::newRow("blobs adding up")
        << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS ID, zeroblob(900000) AS Note FROM c"
        << "l'archivio delle cartelle richiede troppa memoria (più di 16 MB)";
    // LIMIT 30 ends the rows, yet 30 texts of 1,000,000 bytes pass 16,777,216 bytes at the
    // seventeenth.
    QTest::newRow("few rows of long texts")
        << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 30) SELECT x AS ID, printf('%.*c', 1000000, 'x') AS Note FROM c"
        << "l'archivio delle cartelle richiede troppa memoria (più di 16 MB)";
    // A single value is bounded before SQLite builds it.
    QTest::newRow("one huge blob")
        << "SELECT 1 AS ID, zeroblob(2000000000) AS Campo1"
        << "un valore è troppo grande (un testo o dei dati di più di 1 MB)";
    // hex doubles the length: 600,000 bytes become 1,200,000 characters, over 1 MB (1,048,576).
    QTest::newRow("one huge text")
        << "SELECT 1 AS ID, hex(zeroblob(600000)) AS Campo1"
        << "un valore è troppo grande (un testo o dei dati di più di 1 MB)";
}

void TestStore::selectionIsBounded()
{
    QFETCH(QString, view);
    QFETCH(QString, message);
    // Cartelle is a view, so its rows are computed by the query above as they are read.
    QVERIFY(runSql(storePath(), {QStringLiteral("CREATE VIEW Cartelle AS ") + view}));
    const QByteArray before = fileBytes(storePath());

    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    // The three limits match the messages: 100,000 rows, 16 << 20 = 16,777,216 bytes, and 1
    // second.
    dataSet.setReadLimits({100'000, 16 << 20, 1});
    dataSet.setCommandText(selectionQuery(6000));
    const std::optional<QString> failure = openFailure(dataSet);
    QVERIFY(failure);
    QVERIFY2(failure->endsWith(message), qPrintable(*failure));
    QVERIFY(!dataSet.isActive());
    QCOMPARE(dataSet.rowCount(), 0);
    // A view that fails leaves the file as it was.
    QCOMPARE(fileBytes(storePath()), before);
}

void TestStore::cardFieldsChecked_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("message");   // empty: printed

    QString cells;
    QString renamed;
    for (int cell = 1; cell <= 27; ++cell) {
        cells += QStringLiteral(", Campo%1").arg(cell);
        // The same 27 columns, with the seventh written as "Campo 7", a name with a blank.
        renamed += cell == 7 ? QStringLiteral(", Campo 7") : QStringLiteral(", Campo%1").arg(cell);
    }
    const QString card = QStringLiteral("CREATE TABLE Cartelle (ID INTEGER") + cells + u')';
    // 33 x's in quotes: one byte over the 32 a cell may hold.
    const QString longText = QStringLiteral("'%1'").arg(QString(33, u'x'));

    QTest::newRow("a whole card") << card << "INSERT INTO Cartelle (ID, Campo1) VALUES (1, 5)" << "";
    QTest::newRow("a cell of 32 bytes")
        << card << QStringLiteral("INSERT INTO Cartelle (ID, Campo2) VALUES (1, '%1')").arg(QString(32, u'9')) << "";
    // Quotes are put around "Campo 7" so SQLite accepts the blank; the table then has no Campo7.
    QTest::newRow("a renamed cell column")
        << QStringLiteral("CREATE TABLE Cartelle (ID INTEGER") + renamed.replace(QStringLiteral("Campo 7"), QStringLiteral("\"Campo 7\"")) + u')'
        << "INSERT INTO Cartelle (ID, Campo1) VALUES (1, 5)"
        << "nell'archivio delle cartelle manca la colonna Campo7 (una cartella ha le colonne ID e da Campo1 a Campo27)";
    // Campo27 is cut from the list, leaving ID and Campo1 to Campo26.
    QTest::newRow("a missing last cell column")
        << QStringLiteral("CREATE TABLE Cartelle (ID INTEGER") + QString(cells).remove(QStringLiteral(", Campo27")) + u')'
        << "INSERT INTO Cartelle (ID, Campo1) VALUES (1, 5)"
        << "nell'archivio delle cartelle manca la colonna Campo27 (una cartella ha le colonne ID e da Campo1 a Campo27)";
    QTest::newRow("a long text in a cell")
        << card << QStringLiteral("INSERT INTO Cartelle (ID, Campo9) VALUES (4, %1)").arg(longText)
        << "nell'archivio delle cartelle la cartella 4 ha in Campo9 un valore di 33 byte, troppo lungo per una cella (al massimo 32)";
    // Cards 1 and 3 are fine; the message names card 2, whose blob holds 100,000 bytes.
    QTest::newRow("a long blob in a cell, after good cards")
        << card << "INSERT INTO Cartelle (ID, Campo27) VALUES (1, 5), (3, 6), (2, zeroblob(100000))"
        << "nell'archivio delle cartelle la cartella 2 ha in Campo27 un valore di 100000 byte, troppo lungo per una cella (al massimo 32)";
    // The card number is read as a whole number, or as none.
    QTest::newRow("a card number too long")
        << QStringLiteral("CREATE TABLE Cartelle (ID TEXT") + cells + u')'
        << QStringLiteral("INSERT INTO Cartelle (ID) VALUES (%1)").arg(longText)
        << "";
}

// The card sheet prints ID and Campo1 to Campo27: a store without one of
// them would print blank cells, and a cell's long text would only make the
// layout crawl. Other columns are the store's own business.
void TestStore::cardFieldsChecked()
{
    QFETCH(QString, table);
    QFETCH(QString, insert);
    QFETCH(QString, message);
    // Every row also gets a 5000-byte Note, far over 32 bytes, which must not count against the
    // card.
    QVERIFY(runSql(storePath(), {table, insert, QStringLiteral("ALTER TABLE Cartelle ADD COLUMN Note TEXT"),
                                 QStringLiteral("UPDATE Cartelle SET Note = '%1'").arg(QString(5000, u'n'))}));

    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(selectionQuery(25));
    std::optional<QString> failure;
    try {
        // The test expects the refusal to come from prepare as a Failure.
        pipeline.prepare();
    } catch (const Failure &refused) {
        failure = refused.message();
    }
    if (message.isEmpty()) {
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    } else {
        QVERIFY(failure);
        QCOMPARE(*failure, message);
    }
}

void TestStore::hostileStoreInItalian_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("headerByte");   // 1: the schema format number (offset 44) made 5
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");

    const QString selection = selectionQuery(25);
    // The view calls load_extension while its rows are read; the test expects that call refused
    // with its own message.
    QTest::newRow("a view loading a library")
        << QStringList{"CREATE VIEW Cartelle AS SELECT 1 AS ID, load_extension('/nessuna/libreria.so') AS Campo1"}
        << 0 << selection << "uso non consentito di load_extension(): il file non è un archivio di Numerella";
    QTest::newRow("a newer schema format")
        << cardStore({1}) << 1 << selection
        << "formato del file non supportato (un database di una versione più nuova di SQLite?)";
    // The unclosed quote leaves a token SQLite cannot read; the message keeps it quoted.
    QTest::newRow("an unrecognized token")
        << cardStore({1}) << 0 << "SELECT * FROM Cartelle WHERE ID = 'uno"
        << "simbolo non riconosciuto: \"'uno\"";
}

// SQLite's own English texts, met through a hostile or odd store, reach the
// user in Italian.
void TestStore::hostileStoreInItalian()
{
    QFETCH(QStringList, statements);
    QFETCH(int, headerByte);
    QFETCH(QString, query);
    QFETCH(QString, message);
    QVERIFY(runSql(storePath(), statements));
    if (headerByte) {
        QByteArray bytes = fileBytes(storePath());
        // The schema format number at offset 44 is a four-byte big-endian integer, so byte 47
        // holds its lowest byte; 5 is above the formats SQLite reads.
        bytes[47] = 5;
        QVERIFY(writeFile(storePath(), bytes));
    }
    // Taken after the edit, so the comparison shows that reading changed nothing.
    const QByteArray before = fileBytes(storePath());

    Chain chain;
    auto &[connection, dataSet, source, pipeline] = chain;
    dataSet.setCommandText(query);
    const std::optional<QString> failure = openFailure(dataSet);
    QVERIFY(failure);
    QVERIFY2(failure->endsWith(message), qPrintable(*failure));
    QCOMPARE(fileBytes(storePath()), before);
}

void TestStore::onlyCardStoresAreReplaceable_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("replaceable");

    // A store with only Cartelle, alone or with its index, counts as a card store.
    QTest::newRow("a card store") << cardStore({1, 2}) << true;
    QTest::newRow("a card store with an index")
        << (cardStore({1}) << QStringLiteral("CREATE INDEX Numeri ON Cartelle (ID)")) << true;
    QTest::newRow("a game file")
        << QStringList{"CREATE TABLE Partita (Chiave TEXT PRIMARY KEY, Valore TEXT)",
                       "CREATE TABLE Estrazioni (Progressivo INTEGER PRIMARY KEY, Numero INTEGER)"} << false;
    QTest::newRow("a store beside another program's table")
        << (cardStore({1}) << QStringLiteral("CREATE TABLE Serata (Nome TEXT)")) << false;
    QTest::newRow("a store with a view") << (cardStore({1}) << QStringLiteral("CREATE VIEW Tutte AS SELECT * FROM Cartelle")) << false;
    QTest::newRow("cards as a view") << QStringList{"CREATE VIEW Cartelle AS SELECT 1 AS ID"} << false;
    // No statements: the file gets only the opening text of a SQLite header, with nothing after
    // it.
    QTest::newRow("no database") << QStringList{} << false;
}

void TestStore::onlyCardStoresAreReplaceable()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, replaceable);
    if (statements.isEmpty())
        QVERIFY(writeFile(storePath(), "SQLite format 3"));
    else
        QVERIFY(runSql(storePath(), statements));
    const QByteArray before = fileBytes(storePath());
    // The check must neither change the file nor make any file beside it.
    QCOMPARE(isReplaceableCardStore(storePath()), replaceable);
    QCOMPARE(fileBytes(storePath()), before);
    QCOMPARE(folderEntries(m_folder->path()), QStringList{QStringLiteral("Data.prm")});
}

// Runs with a QCoreApplication, as no widgets are needed.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
