/*
 * Tests the card generator, the card store writer and the numerella-tool command line, the last by
 * running the tool as a child process in temporary folders. Generator tests check the
 * row-arrangement count against a brute-force count, the reproducibility and bounds of CardRandom,
 * and that generated cards keep the layout rules, series coverage, uniqueness and a fair mix of
 * shapes. Store tests write with writeCardStore and read the result back, both through the
 * program's selection query and through the read-only SQLite reader readStore. readStore is also
 * how every tool run is compared with generateCards for the same count and seed. Tool tests cover
 * argument errors, --force, refusing other databases, stale SQLite logs, signals mid-run, long
 * names and the help examples.
 */
#include "base/failure.h"
#include "store/cardgenerator.h"
#include "store/cardstore.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <limits>
#include <numeric>

using namespace store;

namespace {

// Ways to spread a card's numbers over three rows of five, by trying every
// choice of rows for every column.
qint64 arrangementsByTrial(const ColumnCounts &counts)
{
    // Each choice is read in base three: digit c, which is rest % 3 after c divisions, picks the
    // row a one-number column fills or the row a two-number column leaves empty. Example
    // {3,3,3,1,1,1,1,1,1}: the columns of three put 3 in every row, so the six singles must put 2
    // in each, 6!/(2!2!2!) = 90 ways. Each of those is found 27 times, because a column of three
    // ignores its digit, and the loop below divides the 27 back out.
    qint64 found = 0;
    for (int choice = 0; choice < 19683; ++choice) {   // 3^9: one of three choices per column
        std::array<int, cardRowCount> rowTotals{};
        int rest = choice;
        for (int c = 0; c < cardColumnCount; ++c, rest /= 3) {
            // A column of one fills row rest % 3, a column of two all but that row.
            for (int row = 0; row < cardRowCount; ++row) {
                // A column of three adds to every row whatever its digit; otherwise the comparison
                // of two booleans holds for exactly one row for a single and for two rows for a
                // pair.
                if (counts[c] == 3 || (counts[c] == 1) == (row == rest % 3))
                    ++rowTotals[row];
            }
        }
        // Only choices giving five numbers in every row count. Counts that do not sum to 15, such
        // as {3,2,2,2,2,2,1,1,1} with 16, can never match and yield 0.
        if (rowTotals == std::array<int, cardRowCount>{5, 5, 5})
            ++found;
    }
    // A column of three has one choice, not three.
    for (int c = 0; c < cardColumnCount; ++c) {
        if (counts[c] == 3)
            found /= 3;
    }
    return found;
}

// Counts the columns holding three numbers, which is the card's shape. Cells are stored row by
// row, so row r of column c is cell r * cardColumnCount + c, and an empty cell is 0.
int fullColumns(const Card &card)
{
    int full = 0;
    for (int c = 0; c < cardColumnCount; ++c) {
        int numbers = 0;
        for (int row = 0; row < cardRowCount; ++row)
            numbers += card.cells[row * cardColumnCount + c] != 0;
        full += numbers == 3;
    }
    return full;
}

// Gives the column a number belongs to: 1-9 in column 0, 10-19 in column 1, and so on up to 80-89,
// with 90 joining them in column 8 rather than opening a tenth column.
int decadeOf(int number)
{
    return number == 90 ? 8 : number / 10;
}

// Cards by ID from a store, with every ID checked to follow the one before.
QList<Card> readStore(const QString &path)
{
    // A fresh connection name per call keeps each read apart from any other connection registered
    // in the process.
    static int readerCount = 0;
    const QString name = QStringLiteral("reader-%1").arg(++readerCount);
    QList<Card> cards;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Opening read-only means checking a store never creates a missing file or alters an
        // existing one; a failed open gives an empty list.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT * FROM Cartelle ORDER BY ID"), db);
            while (query.next()) {
                // A gap or an out-of-sequence row ends the read, so a store whose IDs skip a
                // number compares as shorter than its card list.
                if (query.value(QStringLiteral("ID")).toInt() != cards.size() + 1)
                    break;
                Card card;
                for (int i = 0; i < cardCellCount; ++i) {
                    const QVariant value = query.value(QStringLiteral("Campo%1").arg(i + 1));
                    // Blank cells are stored as NULL and read back as 0, the same value Card uses
                    // for an empty cell.
                    card.cells[i] = value.isNull() ? 0 : quint8(value.toInt());
                }
                cards.append(card);
            }
        }
        db.close();
    }
    // The inner block lets db and the query go out of scope before removeDatabase, as Qt requires
    // for a connection that is to be removed.
    QSqlDatabase::removeDatabase(name);
    return cards;
}

// Result of one tool run. exitCode stays -1 when the process did not end normally within the time
// limit, and the tests read -1 as the tool not having run to completion.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // The working directory is the test's folder, so relative file names in the arguments are
    // created there.
    process.start(QStringLiteral(NUMERELLA_TOOL), arguments);
    ToolRun run;
    // Waits sixty seconds at most; a timeout or a crash returns the run with exitCode -1 and empty
    // output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// Each data-driven slot pairs with its _data function by name, and QTest runs every row of that
// table as a separate case.
class TestCardTool : public QObject
{
    Q_OBJECT

private slots:
    void rowArrangementCount_data();
    void rowArrangementCount();
    void randomIsReproducibleAndBounded();
    void cardsFollowTheRules_data();
    void cardsFollowTheRules();
    void cardsDependOnSeedOnly();
    void cardsAreUnique();
    void shapeMixIsFair();

    void storeReadsBack();
    void storeKeepsExistingFile();
    void failedWriteLeavesNothing();

    void toolRejectsBadArguments_data();
    void toolRejectsBadArguments();
    void toolWritesStore();
    void toolRandomSeedRemakesStore();
    void toolKeepsExistingFile();
    void toolReplacesOnlyCardStores_data();
    void toolReplacesOnlyCardStores();
    void toolLeavesNoOldLog_data();
    void toolLeavesNoOldLog();
    void toolInterruptedLeavesNothing_data();
    void toolInterruptedLeavesNothing();
    void toolWritesLongFileName();
    void toolHelp();
    void helpExamplesWork();
};

void TestCardTool::rowArrangementCount_data()
{
    QTest::addColumn<ColumnCounts>("counts");
    QTest::addColumn<qint64>("arrangements");

    QTest::newRow("no column of three") << ColumnCounts{2, 2, 2, 2, 2, 2, 1, 1, 1} << qint64(1710);
    QTest::newRow("one column of three") << ColumnCounts{3, 2, 2, 2, 2, 1, 1, 1, 1} << qint64(639);
    QTest::newRow("two columns of three") << ColumnCounts{3, 3, 2, 2, 1, 1, 1, 1, 1} << qint64(240);
    QTest::newRow("three columns of three") << ColumnCounts{3, 3, 3, 1, 1, 1, 1, 1, 1} << qint64(90);
    // The same counts in another column order must give the same total, as this row shows against
    // the one-column-of-three row.
    QTest::newRow("one of three, columns shuffled") << ColumnCounts{1, 2, 1, 2, 3, 1, 2, 1, 2} << qint64(639);
    // Counts that do not sum to 15 (16 here, 17 in the next row) admit no arrangement at all.
    QTest::newRow("sixteen numbers") << ColumnCounts{3, 2, 2, 2, 2, 2, 1, 1, 1} << qint64(0);
    QTest::newRow("four columns of three") << ColumnCounts{3, 3, 3, 3, 1, 1, 1, 1, 1} << qint64(0);
}

void TestCardTool::rowArrangementCount()
{
    QFETCH(ColumnCounts, counts);
    QFETCH(qint64, arrangements);
    // The brute-force count checks the table first, so a failure here points at the expected
    // value, and a failure on the next line points at the library's formula.
    QCOMPARE(arrangementsByTrial(counts), arrangements);
    QCOMPARE(store::rowArrangementCount(counts), arrangements);
}

void TestCardTool::randomIsReproducibleAndBounded()
{
    // Two generators with the same seed must give the same stream. A neighbouring seed must differ
    // at every one of the first 100 draws, not merely somewhere.
    CardRandom first(12345);
    CardRandom second(12345);
    CardRandom other(12346);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        const quint64 value = first.next();
        QCOMPARE(second.next(), value);
        differences += other.next() != value;
    }
    QCOMPARE(differences, 100);

    // Bounds run from 1, where only 0 fits, up to the largest quint64; every draw must stay below
    // its bound for 1000 draws each.
    const quint64 bounds[] = {1, 2, 3, 90, (quint64(1) << 63) + 1, std::numeric_limits<quint64>::max()};
    for (quint64 bound : bounds) {
        for (int i = 0; i < 1000; ++i)
            QVERIFY(first.bounded(bound) < bound);
    }

    // Three outcomes over 30000 draws: each near 10000 (4 standard deviations is 326).
    std::array<int, 3> hits{};
    // The binomial spread is sqrt(30000 * 1/3 * 2/3), about 81.6, so the accepted window of 400 on
    // either side is about 4.9 standard deviations.
    for (int i = 0; i < 30000; ++i)
        ++hits[first.bounded(3)];
    for (int count : hits)
        QVERIFY2(count > 9600 && count < 10400, qPrintable(QString::number(count)));
    // Just above half the range: a modulo draw would give 0 twice as often as 1.
    int low = 0;
    // The bound is 3 * 2^62, so a fair draw falls below 2^62 one time in three, about 6667 of
    // 20000. Reducing a raw 64-bit value modulo this bound would land there for two of its four
    // quarters, about 10000, far outside the window.
    for (int i = 0; i < 20000; ++i)
        low += first.bounded((quint64(1) << 63) + (quint64(1) << 62)) < (quint64(1) << 62);
    QVERIFY2(low > 6200 && low < 7100, qPrintable(QString::number(low)));
}

void TestCardTool::cardsFollowTheRules_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("count");

    QTest::newRow("one card") << quint64(0) << 1;
    QTest::newRow("one series") << quint64(1) << 6;
    // 13 cards make two full series and a last series of one card, so both branches of the
    // coverage check below are exercised.
    QTest::newRow("two series and one card") << quint64(42) << 13;
    QTest::newRow("largest seed") << std::numeric_limits<quint64>::max() << 600;
    QTest::newRow("6000 cards") << quint64(20240601) << 6000;
}

void TestCardTool::cardsFollowTheRules()
{
    QFETCH(quint64, seed);
    QFETCH(int, count);
    const QList<Card> cards = generateCards(count, seed);
    QCOMPARE(cards.size(), count);

    for (int k = 0; k < cards.size(); ++k) {
        const Card &card = cards.at(k);
        const QByteArray where = "card " + QByteArray::number(k + 1);
        // Each row must hold exactly five numbers, so 15 in all; empty cells are 0.
        int numbers = 0;
        for (int row = 0; row < cardRowCount; ++row) {
            int inRow = 0;
            for (int c = 0; c < cardColumnCount; ++c)
                inRow += card.cells[row * cardColumnCount + c] != 0;
            QVERIFY2(inRow == 5, where.constData());
            numbers += inRow;
        }
        QVERIFY2(numbers == 15, where.constData());
        for (int c = 0; c < cardColumnCount; ++c) {
            int previous = 0;
            for (int row = 0; row < cardRowCount; ++row) {
                const int number = card.cells[row * cardColumnCount + c];
                if (number == 0)
                    continue;
                // Each number must sit in its decade's column and rise strictly from top to
                // bottom, skipping blanks.
                QVERIFY2(number >= 1 && number <= 90 && decadeOf(number) == c, where.constData());
                QVERIFY2(number > previous, where.constData());
                previous = number;
            }
            // If previous is still 0 here, the column had no number at all.
            QVERIFY2(previous != 0, where.constData());
        }
    }

    // A full series holds every number once, a last partial one none twice.
    for (int first = 0; first < cards.size(); first += seriesCardCount) {
        const int last = std::min<int>(first + seriesCardCount, cards.size());
        // Indexed by number; slot 0 collects the blank cells and is never checked.
        std::array<int, 91> times{};
        for (int k = first; k < last; ++k) {
            for (quint8 number : cards.at(k).cells)
                ++times[number];
        }
        // With 90 numbers and 15 per card, only a full series can hold each number once. A shorter
        // last series, such as card 13 of the 13-card row, is checked only for repeats.
        const bool full = last - first == seriesCardCount;
        for (int number = 1; number <= 90; ++number) {
            QVERIFY2(full ? times[number] == 1 : times[number] <= 1,
                     qPrintable(QStringLiteral("number %1 in cards %2-%3").arg(number).arg(first + 1).arg(last)));
        }
    }
}

void TestCardTool::cardsDependOnSeedOnly()
{
    // The same seed and count must give equal lists, while seed 8 must differ somewhere.
    const QList<Card> cards = generateCards(600, 7);
    QCOMPARE(generateCards(600, 7), cards);
    QVERIFY(generateCards(600, 8) != cards);
    // A last partial series is the start of the series a longer store holds.
    QCOMPARE(generateCards(13, 7), cards.first(13));
    QCOMPARE(generateCards(1, 7), cards.first(1));
}

void TestCardTool::cardsAreUnique()
{
    // Uniqueness is checked across the largest store the generator makes, using Card's hash and
    // equality through QSet.
    const QList<Card> cards = generateCards(maxGeneratedCardCount, 5);
    QCOMPARE(cards.size(), maxGeneratedCardCount);
    const QSet<Card> distinct(cards.begin(), cards.end());
    QCOMPARE(distinct.size(), cards.size());
}

// Among all valid series drawn alike, 38.8% of cards have no column of
// three numbers, 50.4% one, 10.5% two and 0.2% three; a walk weighting
// count matrices wrongly shifts these. A walk too short between series
// shows instead as series resembling the one before.
void TestCardTool::shapeMixIsFair()
{
    // 60000 cards give enough series for both the shape percentages and the correlation below to
    // be measured tightly. seriesFull sums the columns of three over each series.
    const int count = 60000;
    const QList<Card> cards = generateCards(count, 2718281828);
    std::array<int, 4> shapes{};
    QList<double> seriesFull(count / seriesCardCount, 0.0);
    for (int k = 0; k < count; ++k) {
        const int full = fullColumns(cards.at(k));
        ++shapes[full];
        seriesFull[k / seriesCardCount] += full;
    }

    const std::array<double, 4> expectedPercent{38.8, 50.4, 10.5, 0.2};
    for (int full = 0; full < 4; ++full) {
        const double percent = 100.0 * shapes[full] / count;
        // Even the rarest shape, three columns of three, must turn up, and each share must lie
        // within one percentage point of its expected value.
        QVERIFY2(shapes[full] > 0, qPrintable(QString::number(full)));
        QVERIFY2(qAbs(percent - expectedPercent[full]) < 1.0,
                 qPrintable(QStringLiteral("%1 columns of three: %2%").arg(full).arg(percent)));
    }

    // Lag-one correlation of columns of three per series: 0 within about
    // 0.01 when series are independent; 0.45 after 50 steps, 0.93 after 5.
    const double mean = std::accumulate(seriesFull.begin(), seriesFull.end(), 0.0) / seriesFull.size();
    // covariance / variance estimates the correlation between each series and the one before it,
    // using one mean for both, which is close enough over thousands of series.
    double variance = 0;
    double covariance = 0;
    for (int i = 0; i < seriesFull.size(); ++i) {
        variance += (seriesFull[i] - mean) * (seriesFull[i] - mean);
        if (i > 0)
            covariance += (seriesFull[i] - mean) * (seriesFull[i - 1] - mean);
    }
    // The 0.05 limit allows for sampling noise yet rejects the 0.45 that a 50-step walk would
    // give.
    QVERIFY2(qAbs(covariance / variance) < 0.05, qPrintable(QString::number(covariance / variance)));
}

void TestCardTool::storeReadsBack()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // With false as the last argument of writeCardStore, an existing file is refused rather than
    // replaced, as storeKeepsExistingFile shows.
    const QString path = folder.filePath(QStringLiteral("Data.prm"));
    const QList<Card> cards = generateCards(13, 5);
    QVERIFY(writeCardStore(path, cards, false));
    // Only the store may remain, with no scratch or log file beside it, and it must be readable by
    // other users.
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("Data.prm")});
    QVERIFY(QFileInfo(path).permissions().testFlag(QFileDevice::ReadOther));

    // Read as the program reads it: the selection through the card store.
    Connection connection;
    connection.setConnectionString(QStringLiteral("Data Source=%1;Mode=Share Deny None;").arg(path));
    QueryDataSet dataSet(&connection);
    // The program's own selection is used here; every one of the 13 cards must come back, each row
    // as an ID plus one field per cell.
    dataSet.setCommandText(selectionQuery(6000));
    dataSet.open();
    QCOMPARE(dataSet.rowCount(), cards.size());
    QCOMPARE(dataSet.fieldNames().size(), 1 + cardCellCount);
    const int id = dataSet.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < dataSet.rowCount(); ++row) {
        // Rows may arrive in any order, so each is matched to its card by ID, which counts from 1.
        const Card &card = cards.at(dataSet.value(row, id).toInt() - 1);
        for (int i = 0; i < cardCellCount; ++i) {
            const QVariant value = dataSet.value(row, dataSet.fieldIndex(QStringLiteral("Campo%1").arg(i + 1)));
            // A blank cell must read both as null and as empty text; a number must read as its
            // decimal text.
            QCOMPARE(valueText(value), card.cells[i] ? QString::number(card.cells[i]) : QString());
            QCOMPARE(value.isNull(), card.cells[i] == 0);
        }
    }
}

void TestCardTool::storeKeepsExistingFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Data.prm"));
    QVERIFY(writeFile(path, "not to be lost"));
    const QList<Card> cards = generateCards(6, 9);

    // Without replace, an existing file makes writeCardStore return false and leaves both the
    // file's bytes and the folder untouched; with replace, the cards take its place.
    QVERIFY(!writeCardStore(path, cards, false));
    QCOMPARE(fileBytes(path), QByteArray("not to be lost"));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("Data.prm")});

    QVERIFY(writeCardStore(path, cards, true));
    QCOMPARE(readStore(path), cards);
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("Data.prm")});
}

void TestCardTool::failedWriteLeavesNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QList<Card> cards = generateCards(6, 9);

    // A missing parent folder raises Failure rather than returning false, and the test folder must
    // be left without any scratch file.
    QVERIFY_THROWS_EXCEPTION(Failure, (void)writeCardStore(folder.filePath(QStringLiteral("absent/Data.prm")), cards, false));
    QCOMPARE(folderEntries(folder.path()), QStringList());

    // Replacing a folder fails only at the final rename, after the cards
    // were written.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Data.prm")));
    QVERIFY_THROWS_EXCEPTION(Failure, (void)writeCardStore(folder.filePath(QStringLiteral("Data.prm")), cards, true));
    // The folder in the way is still a folder afterwards, and nothing else is left beside it.
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("Data.prm")});
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("Data.prm"))).isDir());
}

void TestCardTool::toolRejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // Each message is checked as a substring of stderr, so these texts must match the tool's
    // wording exactly.
    QTest::newRow("no arguments") << QStringList{} << "uso: numerella-tool COMANDO";
    QTest::newRow("unknown command") << QStringList{"stampa"} << "comando sconosciuto: stampa";
    QTest::newRow("store alone") << QStringList{"store"} << "manca il numero di cartelle";
    QTest::newRow("no file") << QStringList{"store", "--cards", "6"} << "manca il file";
    QTest::newRow("cards without value") << QStringList{"store", "Data.prm", "--cards"} << "manca il valore di --cards";
    QTest::newRow("cards not a number") << QStringList{"store", "--cards", "sei", "Data.prm"} << "non valido: sei";
    QTest::newRow("cards zero") << QStringList{"store", "--cards", "0", "Data.prm"} << "non valido: 0";
    QTest::newRow("cards negative") << QStringList{"store", "--cards", "-6", "Data.prm"} << "non valido: -6";
    // A leading plus sign is refused, like any text that is not plain digits.
    QTest::newRow("cards with sign") << QStringList{"store", "--cards", "+6", "Data.prm"} << "non valido: +6";
    QTest::newRow("cards above maximum") << QStringList{"store", "--cards", "100001", "Data.prm"} << "non valido: 100001";
    // 4294967302 is 2^32 + 6, so a count narrowed to 32 bits would look like 6. The seed
    // 18446744073709551616 below is 2^64, one past the largest 64-bit value.
    QTest::newRow("cards beyond int") << QStringList{"store", "--cards", "4294967302", "Data.prm"} << "non valido: 4294967302";
    QTest::newRow("seed not a number") << QStringList{"store", "--cards", "6", "--seed", "x1", "Data.prm"} << "seme non valido: x1";
    QTest::newRow("seed negative") << QStringList{"store", "--cards", "6", "--seed", "-1", "Data.prm"} << "seme non valido: -1";
    QTest::newRow("seed beyond 64 bits") << QStringList{"store", "--cards", "6", "--seed", "18446744073709551616", "Data.prm"}
                                         << "seme non valido: 18446744073709551616";
    QTest::newRow("unknown option") << QStringList{"store", "--carte", "6", "Data.prm"} << "opzione sconosciuta: --carte";
    QTest::newRow("two files") << QStringList{"store", "--cards", "6", "A.prm", "B.prm"} << "argomento di troppo: B.prm";
    // Naming the current folder as the file is refused before anything is written.
    QTest::newRow("folder for file") << QStringList{"store", "--cards", "6", "."} << ". è una cartella";
}

void TestCardTool::toolRejectsBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    const ToolRun run = runTool(folder.path(), arguments);
    // A usage error exits with 2, prints the message and the usage line on stderr, prints nothing
    // on stdout and creates no file.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("uso: numerella-tool")), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(folderEntries(folder.path()), QStringList());
}

void TestCardTool::toolWritesStore()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const ToolRun run = runTool(folder.path(), {"store", "--cards", "13", "--seed", "99", "Data.prm"});
    QCOMPARE(run.exitCode, 0);
    // An explicit seed is echoed on stdout, and the store must equal generateCards with that seed.
    QVERIFY2(run.out.contains(QStringLiteral("seme 99")), qPrintable(run.out));
    QCOMPARE(readStore(folder.filePath(QStringLiteral("Data.prm"))), generateCards(13, 99));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("Data.prm")});
}

void TestCardTool::toolRandomSeedRemakesStore()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const ToolRun first = runTool(folder.path(), {"store", "--cards", "12", "Data.prm"});
    QCOMPARE(first.exitCode, 0);
    // Without --seed the tool picks a seed and prints it as "seme N". Feeding that seed back, with
    // the options in another order, must rebuild the same 12 cards.
    const QRegularExpressionMatch seed = QRegularExpression(QStringLiteral("seme (\\d+)")).match(first.out);
    QVERIFY2(seed.hasMatch(), qPrintable(first.out));

    const ToolRun again = runTool(folder.path(), {"store", "--seed", seed.captured(1), "--cards", "12", "Copia.prm"});
    QCOMPARE(again.exitCode, 0);
    const QList<Card> cards = readStore(folder.filePath(QStringLiteral("Data.prm")));
    QCOMPARE(cards.size(), 12);
    QCOMPARE(readStore(folder.filePath(QStringLiteral("Copia.prm"))), cards);
}

void TestCardTool::toolKeepsExistingFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Data.prm"));
    QVERIFY(writeFile(path, "not to be lost"));

    const ToolRun refused = runTool(folder.path(), {"store", "--cards", "6", "--seed", "1", "Data.prm"});
    // The refusal must be a normal exit with a nonzero code; -1 would mean the tool never
    // finished.
    QVERIFY(refused.exitCode != 0 && refused.exitCode != -1);
    QVERIFY2(refused.err.contains(QStringLiteral("il file esiste già: Data.prm")), qPrintable(refused.err));
    QCOMPARE(fileBytes(path), QByteArray("not to be lost"));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("Data.prm")});

    // --force replaces the plain file with the seed-1 store.
    const ToolRun forced = runTool(folder.path(), {"store", "--force", "--cards", "6", "--seed", "1", "Data.prm"});
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(readStore(path), generateCards(6, 1));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("Data.prm")});
}

void TestCardTool::toolReplacesOnlyCardStores_data()
{
    QTest::addColumn<QStringList>("statements");   // empty: the bytes below
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");   // empty: replaced

    // game holds the tables of a game file, and cards a minimal card store with one row; combining
    // the two gives a card store that also holds a game.
    const QStringList game{"CREATE TABLE Partita (Chiave TEXT PRIMARY KEY, Valore TEXT)",
                           "CREATE TABLE Estrazioni (Progressivo INTEGER PRIMARY KEY, Numero INTEGER)"};
    const QStringList cards{"CREATE TABLE Cartelle (ID INTEGER PRIMARY KEY, Campo1 INTEGER)",
                            "INSERT INTO Cartelle VALUES (1, 5)"};
    const QString database = QStringLiteral("è un database");
    QTest::newRow("a card store") << cards << QByteArray() << "Data.prm" << "";
    // A PDF is not a database, so it is replaced like any plain file, while every database holding
    // other tables is refused with the database message.
    QTest::newRow("a PDF") << QStringList() << QByteArray("%PDF-1.4\n") << "Data.prm" << "";
    QTest::newRow("a game file") << game << QByteArray() << "Data.prm" << database;
    QTest::newRow("a card store holding a game") << (cards + game) << QByteArray() << "Data.prm" << database;
    QTest::newRow("another program's database") << QStringList{"CREATE TABLE Soci (Nome TEXT)"} << QByteArray()
                                                 << "Data.prm" << database;
    // partita.tombola is refused by its name alone, whatever its bytes.
    QTest::newRow("a game file by its name") << QStringList() << QByteArray("ripresa") << "partita.tombola"
                                             << "è il file di una partita";
}

// With --force a new store takes the place of a card store or of a plain
// file, never of a database that holds something else.
void TestCardTool::toolReplacesOnlyCardStores()
{
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, message);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    // An empty statement list means a raw file with the given bytes; otherwise the statements
    // build an SQLite database at the path.
    if (statements.isEmpty()) {
        QVERIFY(writeFile(path, bytes));
    } else {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            for (const QString &statement : statements)
                QVERIFY2(query.exec(statement), qPrintable(statement));
            query.finish();
            db.close();
        }
        // The inner block ends db's life before removeDatabase, which Qt needs in order to drop
        // the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }
    // before keeps the exact bytes, so a refused run can be shown to have left them unchanged.
    const QByteArray before = fileBytes(path);

    const ToolRun run = runTool(folder.path(), {"store", "--force", "--cards", "6", "--seed", "1", name});
    // Whether the file is replaced or refused, the folder must hold only the named file, with no
    // scratch files.
    QCOMPARE(folderEntries(folder.path()), QStringList{name});
    if (message.isEmpty()) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readStore(path), generateCards(6, 1));
    } else {
        // A refusal exits with 1, unlike the 2 of a usage error, and names the file and the reason
        // on stderr.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("impossibile scrivere '%1': %2").arg(name, message)), qPrintable(run.err));
        QCOMPARE(fileBytes(path), before);
    }
}

void TestCardTool::toolLeavesNoOldLog_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("storeKept");   // false: the store was deleted and its log left

    QTest::newRow("write-ahead log and its index") << "wal" << true;
    QTest::newRow("rollback journal of a cut write") << "journal" << true;
    // With storeKept false, Data.prm is deleted and its WAL files are put back alone, so a store
    // created afresh would meet a leftover log.
    QTest::newRow("write-ahead log of a deleted store") << "wal" << false;
}

// SQLite replays a log found beside a database by its name: a new store
// that met the old store's log would be read as a mix of the two.
void TestCardTool::toolLeavesNoOldLog()
{
    QFETCH(QString, log);
    QFETCH(bool, storeKept);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Data.prm"));
    // A first run builds the seed-1 store that the writer below then changes.
    QCOMPARE(runTool(folder.path(), {"store", "--cards", "6", "--seed", "1", "Data.prm"}).exitCode, 0);

    // Changes caught in the log as a crash would leave it: the log copied
    // while the writer is open, put back after it closed.
    QMap<QString, QByteArray> left;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // WAL mode with automatic checkpoints off keeps the update only in the -wal file while the
        // connection is open. Closing checkpoints and removes that file, hence the copy
        // beforehand.
        const QStringList setup = log == u"wal"
            ? QStringList{"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0"}
            // Without syncs the journal's header counts its pages by its size, as a hot journal after a cut.
            : QStringList{"PRAGMA synchronous = OFF", "BEGIN"};
        // Campo1 and Campo10 both lie in column 0, which holds only 1-9, so 77 and 78 can appear
        // there only if a log is replayed.
        for (const QString &statement : setup + QStringList{"UPDATE Cartelle SET Campo1 = 77, Campo10 = 78"})
            QVERIFY2(query.exec(statement), qPrintable(statement));
        // Whatever log files exist at this moment are copied; in WAL mode the -shm index is copied
        // along with the log.
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
            if (QFileInfo::exists(path + suffix))
                left.insert(suffix, fileBytes(path + suffix));
        }
        // Rolling back restores the database, and the copied journal put back below then looks
        // like one left by a cut write.
        if (log == u"journal")
            QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    // The expected log must have been caught, or the test would not exercise replay at all.
    QVERIFY2(left.contains(log == u"wal" ? QStringLiteral("-wal") : QStringLiteral("-journal")), qPrintable(left.keys().join(u' ')));
    if (!storeKept)
        QVERIFY(QFile::remove(path));
    // Putting the logs back after the connection closed recreates the state a crash leaves behind.
    for (auto file = left.cbegin(); file != left.cend(); ++file)
        QVERIFY(writeFile(path + file.key(), file.value()));

    const ToolRun run = runTool(folder.path(), {"store", "--force", "--cards", "6", "--seed", "2", "Data.prm"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The new store must read as exactly the seed-2 cards, with no log file beside it.
    QCOMPARE(readStore(path), generateCards(6, 2));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("Data.prm")});
}

void TestCardTool::toolInterruptedLeavesNothing_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// Interrupted at any moment, store leaves either no file or a finished one
// (as Data.prm, with an earlier file kept), never a scratch file.
void TestCardTool::toolInterruptedLeavesNothing()
{
    QFETCH(int, signalNumber);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Data.prm"));
    QVERIFY(writeFile(path, "earlier"));

    // 20000 cards make the run long enough to interrupt at several points.
    const QStringList arguments{"store", "--force", "--cards", "20000", "--seed", "3", "Data.prm"};
    const auto start = [&folder, &arguments](QProcess &process) {
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral(NUMERELLA_TOOL), arguments);
        return process.waitForStarted();
    };
    QElapsedTimer timer;
    timer.start();
    {
        // An uninterrupted run first measures how long the tool takes. It also replaces the file,
        // so "earlier" is written again afterwards.
        QProcess whole;
        QVERIFY(start(whole));
        QVERIFY(whole.waitForFinished(120000));
    }
    const qint64 wholeMs = timer.elapsed();
    QVERIFY(writeFile(path, "earlier"));

    // The file is written at the end of the run: most interruptions fall there.
    int interrupted = 0;
    // Each run is sent a signal at a share of the measured time, unless it has already finished by
    // then.
    for (double share : {0.3, 0.6, 0.8, 0.9, 0.95, 0.98}) {
        QProcess process;
        QVERIFY(start(process));
        if (!process.waitForFinished(int(wholeMs * share))) {
            ::kill(pid_t(process.processId()), signalNumber);
            QVERIFY(process.waitForFinished(120000));
        }
        // Whatever the moment of interruption, the folder holds only Data.prm afterwards.
        QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("Data.prm")});
        // A normal exit counts only as a finished run: exit code 0 and all 20000 cards. The file
        // is then reset for the next share.
        if (process.exitStatus() == QProcess::NormalExit) {
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(readStore(path).size(), 20000);
            QVERIFY(writeFile(path, "earlier"));
            continue;
        }
        // A signal that lands after the finished store took its name, but
        // before the process ended, still leaves the whole store.
        if (fileBytes(path) != QByteArray("earlier")) {
            QCOMPARE(readStore(path).size(), 20000);
            QVERIFY(writeFile(path, "earlier"));
            continue;
        }
        // Here the run was stopped before finishing, and Data.prm still holds "earlier".
        ++interrupted;
    }
    // At least one share must really interrupt the tool, or the test proves nothing about
    // interruption.
    QVERIFY(interrupted > 0);
}

// 250 characters: the longest name leaves no room for a scratch name beside it.
void TestCardTool::toolWritesLongFileName()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // 246 letters c plus ".prm" make the 250 characters.
    const QString name = QString(246, u'c') + QStringLiteral(".prm");
    const ToolRun run = runTool(folder.path(), {"store", "--cards", "6", "--seed", "4", name});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(readStore(folder.filePath(name)), generateCards(6, 4));
    QCOMPARE(folderEntries(folder.path()), QStringList{name});
}

void TestCardTool::toolHelp()
{
    // Help needs no files, so it runs in the system temporary folder; the general help must list
    // store as an indented command.
    const ToolRun general = runTool(QDir::tempPath(), {"--help"});
    QCOMPARE(general.exitCode, 0);
    QVERIFY2(general.out.contains(QStringLiteral("\n  store ")), qPrintable(general.out));

    const ToolRun store = runTool(QDir::tempPath(), {"store", "--help"});
    QCOMPARE(store.exitCode, 0);
    // The store help must begin with exactly this usage line.
    QVERIFY2(store.out.startsWith(QStringLiteral("uso: numerella-tool store --cards N [--seed S] [--force] FILE\n")),
             qPrintable(store.out));
}

// Every example the helps show runs as written, each help's examples in
// order in a folder of their own; the cards examples find a store there.
void TestCardTool::helpExamplesWork()
{
    // Example lines are recognised by this indented prefix. The rest of each line, split on
    // spaces, becomes the arguments, so an example cannot quote an argument that contains spaces.
    const QString prefix = QStringLiteral("  numerella-tool ");
    int examples = 0;
    for (const QStringList &help : {QStringList{"--help"}, QStringList{"store", "--help"},
                                    QStringList{"cards", "--help"}, QStringList{"board", "--help"}}) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The cards examples need an existing store, so one of 600 cards is made first.
        if (help.first() == u"cards")
            QCOMPARE(runTool(folder.path(), {"store", "--cards", "600", "--seed", "1", "Data.prm"}).exitCode, 0);
        const ToolRun shown = runTool(folder.path(), help);
        QCOMPARE(shown.exitCode, 0);
        // Each help must have an examples heading on a line starting with "esemp".
        QVERIFY2(shown.out.contains(QStringLiteral("\nesemp")), qPrintable(shown.out));
        for (const QString &line : shown.out.split(u'\n')) {
            if (!line.startsWith(prefix))
                continue;
            const QStringList arguments = line.sliced(prefix.size()).split(u' ', Qt::SkipEmptyParts);
            const ToolRun run = runTool(folder.path(), arguments);
            // A failing example reports its own line together with the tool's stderr.
            QVERIFY2(run.exitCode == 0, qPrintable(line + u'\n' + run.err));
            // When an example writes a PDF, the file named after --pdf must exist and be
            // non-empty.
            const qsizetype pdf = arguments.indexOf(QStringLiteral("--pdf"));
            if (pdf >= 0)
                QVERIFY2(QFileInfo(folder.filePath(arguments.at(pdf + 1))).size() > 0, qPrintable(line));
            ++examples;
        }
    }
    // At least nine examples must have run across the four helps, so a help that loses its
    // examples is caught.
    QVERIFY(examples >= 9);
}

// QTEST_GUILESS_MAIN builds a main with a QCoreApplication, which is what QProcess and
// QSqlDatabase need here.
QTEST_GUILESS_MAIN(TestCardTool)
#include "tst_cardtool.moc"
