// Times making a store of 6000 cards and selecting them back, the largest
// card count the program prints, then measures a store of 1,000,000 rows:
// opening it as the program starts (the start query's snapshot) and a PDF
// of 6000 cards from it, each in a process of its own for its peak memory.
// The yardstick for the snapshot is the way it was held before: one
// QVariant per cell, read through QSqlQuery.
//
// Last, hostile stores through numerella-tool against a PDF of 6000 plain
// cards in the same run: the widest cells the sheet prints, and small files
// whose Cartelle is a view of huge values, which must end in a refusal
// within the store's bounds.
//
// Usage: bench_store [BUILD_FOLDER]; the folder holds tools/numerella-tool.

#include "store/cardgenerator.h"
#include "store/cardstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// posix_spawn needs the environment passed in explicitly; handing it environ gives each child the
// same variables as this benchmark.
extern char **environ;

namespace {

constexpr int cardCount = 6000;
// Each timing below is the median of this many runs; with 9, medianMs picks the fifth fastest.
constexpr int runs = 9;
constexpr int millionRows = 1'000'000;

// Takes the list by value, so the sort does not reorder the caller's list. With an even count it
// picks the upper of the two middle values, not their mean. An empty list is not handled.
double medianMs(QList<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.at(nanoseconds.size() / 2) / 1e6;
}

struct ChildRun
{
    // Stays false, with exitCode -1, when the spawn or the wait fails, since runChild then returns
    // a default ChildRun.
    bool ok = false;   // exited with 0
    int exitCode = -1;
    double seconds = 0;
    double cpuSeconds = 0;   // user and system: what a busy machine does not stretch
    double peakMb = 0;
};

// Runs a program to its end; its wall time and peak resident memory.
ChildRun runChild(const QStringList &arguments)
{
    std::vector<QByteArray> encoded;
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // No file actions are given, so the child writes straight to this benchmark's own stdout and
    // stderr.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    // wait4 reaps this child alone and fills usage with its own resource figures: its processor
    // times and its peak resident memory.
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    // Seconds and microseconds are summed separately. For example, 1 s 400000 µs of user time and
    // 0 s 300000 µs of system time give 1 + 0 + 0.7 = 1.7 s.
    const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
                       + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const bool exited = WIFEXITED(status);
    // On Linux ru_maxrss is in kibibytes, so 153600 becomes 150. A child killed by a signal has ok
    // false and exitCode -1.
    return {exited && WEXITSTATUS(status) == 0, exited ? WEXITSTATUS(status) : -1, timer.nsecsElapsed() / 1e9, cpu,
            usage.ru_maxrss / 1024.0};
}

// A store of rows numbered from 1 with 15 numbers in 27 cells, made by
// SQLite itself: the card generator makes at most 100,000 cards.
bool makeMillionRowStore(const QString &path)
{
    QString columns, values;
    for (int i = 1; i <= store::cellColumnCount; ++i) {
        columns += QStringLiteral(", %1 INTEGER").arg(store::cellColumn(i));
        // For row x and cell i, a cell is NULL when (x*i) mod 9 is below 4; otherwise it holds a
        // number from 1 to 90. For x = 1 and i = 5: 5 mod 9 = 5, so the cell is (7 + 5) mod 90 + 1
        // = 13.
        values += QStringLiteral(", CASE WHEN (x * %1) % 9 < 4 THEN NULL ELSE (x * 7 + %1) % 90 + 1 END").arg(i);
    }
    bool ok = false;
    {
        // Uses a named connection, so the application's default connection is left alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        // The && chain skips the insert if the table cannot be made. The recursive CTE counts x
        // from 1 up to millionRows, so a single INSERT writes every row.
        ok = db.open() && query.exec(QStringLiteral("CREATE TABLE Cartelle (ID INTEGER PRIMARY KEY%1)").arg(columns))
             && query.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                          "INSERT INTO Cartelle SELECT x%2 FROM c").arg(millionRows).arg(values));
        query.finish();
        db.close();
    }
    // Runs after the inner block has destroyed db and query. Qt expects removeDatabase to come
    // only once no QSqlDatabase for that name is still alive.
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    return ok;
}

bool runStatements(const QString &path, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &statement : statements)
            ok = ok && query.exec(statement);
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
    return ok;
}

// A view of rows numbered from 1 whose cells are cell, for count rows.
QString viewOf(int count, const QString &cell)
{
    QString cells;
    for (int i = 1; i <= store::cellColumnCount; ++i)
        cells += QStringLiteral(", %1 AS %2").arg(cell, store::cellColumn(i));
    // Each of the count rows gets ID x, and every cell column holds the same expression. For
    // example, viewOf(60, ...) yields a view of 60 rows.
    return QStringLiteral("CREATE VIEW Cartelle AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                          "WHERE x < %1) SELECT x AS ID%2 FROM c").arg(QString::number(count), cells);
}

void measureHostileStores(const QString &tool, const QTemporaryDir &folder, const QString &plainStore)
{
    // Every run writes a PDF of cardCount cards into the temporary folder, named after the store
    // it came from.
    const auto cards = [&tool, &folder](const QString &storePath, const QString &name) {
        return runChild({tool, QStringLiteral("cards"), QStringLiteral("--count"), QString::number(cardCount),
                         QStringLiteral("--force"), QStringLiteral("--store"), storePath, QStringLiteral("--pdf"),
                         folder.filePath(name + QStringLiteral(".pdf"))});
    };
    const ChildRun plain = cards(plainStore, QStringLiteral("plain"));
    // Without the plain run there is no yardstick to divide by, so the hostile stores are skipped.
    if (!plain.ok)
        return;
    std::printf("hostile stores through numerella-tool cards --count %d; yardstick, plain cards: %.2f s (%.2f s "
                "of processor), peak %.0f MB\n", cardCount, plain.seconds, plain.cpuSeconds, plain.peakMb);

    struct Hostile
    {
        const char *what;
        QString view;
    };
    // hex() doubles the length of a blob, so a 5,000,000-byte zeroblob becomes a
    // 10,000,000-character cell. That is the source of the 10 MB in the second entry.
    const Hostile stores[] = {
        {"every cell as long as a cell may be, the widest printed",
         viewOf(cardCount, QStringLiteral("printf('%.*c', %1, 'x')").arg(store::maxCellBytes))},
        {"60 cards of 10 MB cells", viewOf(60, QStringLiteral("hex(zeroblob(5000000))"))},
        {"cells just under 1 MB each", viewOf(cardCount, QStringLiteral("zeroblob(1000000)"))},
        {"cells of 1000 bytes", viewOf(cardCount, QStringLiteral("printf('%.*c', 1000, 'x')"))},
    };
    int index = 0;
    for (const Hostile &hostile : stores) {
        const QString path = folder.filePath(QStringLiteral("ostile-%1.prm").arg(++index));
        // The store file holds only the view; its rows are computed only when the tool selects
        // from it.
        if (!runStatements(path, {hostile.view}))
            return;
        const ChildRun run = cards(path, QStringLiteral("ostile-%1").arg(index));
        // The exit code is printed rather than checked, so a refusal does not stop the benchmark.
        // Both ratios compare this run with the plain cards run: processor time against processor
        // time, and peak against peak.
        std::printf("  %s (store of %lld bytes): exit %d, %.2f s (%.2f s of processor), peak %.0f MB; ratio %.2f in "
                    "time, %.2f in memory\n", hostile.what, qlonglong(QFileInfo(path).size()), run.exitCode, run.seconds,
                    run.cpuSeconds, run.peakMb, run.cpuSeconds / plain.cpuSeconds, run.peakMb / plain.peakMb);
    }
}

// Child: opens the store as the program starts; exits 0 when every row is held.
int openStore(const QString &path)
{
    store::Connection connection;
    connection.setDatabaseFile(path);
    store::QueryDataSet dataSet(&connection);
    dataSet.setCommandText(QString::fromLatin1(store::startQuery));
    connection.open();
    dataSet.open();
    // Succeeds only when the snapshot holds exactly millionRows rows; a failed open leaves the
    // count short and gives exit 1.
    return dataSet.rowCount() == millionRows ? 0 : 1;
}

// Child: the yardstick, every cell a QVariant in a list per row.
int openStoreAsVariants(const QString &path)
{
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("yardstick"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return 1;
        QSqlQuery query(db);
        // Forward-only keeps QSqlQuery from caching rows it has already passed. The peak memory
        // then reflects the QVariant lists built here.
        query.setForwardOnly(true);
        if (!query.exec(QString::fromLatin1(store::startQuery)))
            return 1;
        const int fields = query.record().count();
        QList<QList<QVariant>> snapshot;
        while (query.next()) {
            QList<QVariant> row;
            row.reserve(fields);
            for (int i = 0; i < fields; ++i)
                row.append(query.value(i));
            snapshot.append(std::move(row));
        }
        rows = int(snapshot.size());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("yardstick"));
    return rows == millionRows ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The SQL driver is a plugin, which Qt loads only with an application object.
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The child modes need exactly three arguments and are tested before any other work. Any other
    // first argument is read further down as the build folder.
    if (arguments.size() == 3 && arguments.at(1) == u"--open")
        return openStore(arguments.at(2));
    if (arguments.size() == 3 && arguments.at(1) == u"--open-as-variants")
        return openStoreAsVariants(arguments.at(2));

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString path = folder.filePath(QStringLiteral("Data.prm"));

    QList<qint64> generate, write, create;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The seed is the run number, so each run writes a different set of cards.
        const QList<store::Card> cards = store::generateCards(cardCount, quint64(run));
        generate << timer.nsecsElapsed();
        // This reading of the timer comes right after generation, so the write time is the total
        // at the end minus this mark.
        const qint64 written = timer.nsecsElapsed();
        if (!store::writeCardStore(path, cards, true))
            return 1;
        write << timer.nsecsElapsed() - written;
        create << timer.nsecsElapsed();
    }
    std::printf("create a store of %d cards: %.1f ms (draw %.1f ms, write %.1f ms), median of %d\n",
                cardCount, medianMs(create), medianMs(generate), medianMs(write), runs);

    store::Connection connection;
    connection.setDatabaseFile(path);
    store::QueryDataSet dataSet(&connection);
    dataSet.setCommandText(store::selectionQuery(cardCount));
    store::DataSource source(&dataSet);
    store::DBPipeline pipeline(&source);

    QList<qint64> connect, select, walk;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        connection.close();
        connection.open();   // with its integrity check
        connect << timer.nsecsElapsed();

        timer.restart();
        dataSet.close();
        dataSet.open();
        select << timer.nsecsElapsed();

        timer.restart();
        qsizetype characters = 0;
        // Every row has 1 + cardCellCount fields, so each run reads cardCount × (1 +
        // cardCellCount) texts.
        for (int row = 0; row < pipeline.rowCount(); ++row) {
            for (int field = 0; field < 1 + store::cardCellCount; ++field)
                characters += pipeline.text(row, field).size();
        }
        walk << timer.nsecsElapsed();
        // A selection with the wrong row count, or one whose texts are all empty, ends the
        // benchmark with exit 1.
        if (dataSet.rowCount() != cardCount || characters == 0)
            return 1;
    }
    std::printf("connect to a store of %d cards, checking every page: %.1f ms, median of %d\n", cardCount,
                medianMs(connect), runs);
    std::printf("select %d cards through QueryDataSet: %.1f ms, median of %d\n", cardCount, medianMs(select), runs);
    std::printf("walk the selection as text (%d fields): %.1f ms, median of %d\n",
                cardCount * (1 + store::cardCellCount), medianMs(walk), runs);

    // A million rows.
    const QString big = folder.filePath(QStringLiteral("Milione.prm"));
    if (!makeMillionRowStore(big))
        return 1;
    std::printf("store of %d rows: %.1f MB\n", millionRows, QFileInfo(big).size() / 1e6);
    {
        QElapsedTimer timer;
        timer.start();
        store::Connection bigConnection;
        bigConnection.setDatabaseFile(big);
        bigConnection.open();
        std::printf("  connect with the integrity check: %.0f ms\n", timer.nsecsElapsed() / 1e6);
        timer.restart();
        // Constructing a QSqlQuery with a statement executes it at once, so this timer covers the
        // check alone.
        QSqlQuery check(QStringLiteral("PRAGMA quick_check"), bigConnection.database());
        std::printf("  of which the check alone: %.0f ms\n", timer.nsecsElapsed() / 1e6);
    }
    const QString self = QCoreApplication::applicationFilePath();
    // Each open runs in its own process, so its peak memory excludes the memory this benchmark
    // used to build the million-row store.
    const ChildRun opened = runChild({self, QStringLiteral("--open"), big});
    const ChildRun yardstick = runChild({self, QStringLiteral("--open-as-variants"), big});
    if (!opened.ok || !yardstick.ok)
        return 1;
    std::printf("  open as the program starts: %.2f s (%.2f s of processor), peak %.0f MB (targets: under 1 s, under 150 MB)\n",
                opened.seconds, opened.cpuSeconds, opened.peakMb);
    std::printf("  yardstick, a QVariant per cell: %.2f s (%.2f s of processor), peak %.0f MB; ratio %.2f in time, %.2f in memory\n",
                yardstick.seconds, yardstick.cpuSeconds, yardstick.peakMb, opened.cpuSeconds / yardstick.cpuSeconds,
                opened.peakMb / yardstick.peakMb);

    // The default is relative to the working folder, not to this program's folder.
    const QString buildFolder = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("build/release");
    const QString tool = QDir(buildFolder).absoluteFilePath(QStringLiteral("tools/numerella-tool"));
    if (QFileInfo(tool).isExecutable()) {
        const ChildRun pdf = runChild({tool, QStringLiteral("cards"), QStringLiteral("--count"), QString::number(cardCount),
                                       QStringLiteral("--store"), big, QStringLiteral("--pdf"),
                                       folder.filePath(QStringLiteral("cartelle.pdf"))});
        if (!pdf.ok)
            return 1;
        std::printf("  numerella-tool cards --count %d: %.2f s (%.2f s of processor), peak %.0f MB (target: under 200 MB)\n",
                    cardCount, pdf.seconds, pdf.cpuSeconds, pdf.peakMb);
        // path is the 6000-card store last written by the create loop, which serves as the plain
        // yardstick.
        measureHostileStores(tool, folder, path);
    } else {
        std::printf("  no %s: the PDF run is not measured\n", qPrintable(tool));
    }
    return 0;
}
