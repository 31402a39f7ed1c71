/*
 * Runs the numerella command-line tool as a child process against a freshly generated card store
 * in a temporary folder, then checks its exit code, its messages and the files it leaves, reading
 * any PDF back through poppler's pdfinfo and pdftotext. Every case goes through tool(), which can
 * adjust the child before its program starts (resource limits, signal dispositions) or preload a
 * fault shim steered by NUMERELLA_FAULT, while runSql reshapes stores through a named SQLite
 * connection. initTestCase must run first: it points fontconfig at a private cache that every
 * later child inherits through the environment. init then gives each test function and each data
 * row its own folder, holding a 23-card Data.prm that the tool finds by default in its working
 * folder. Most failure cases compare file bytes and the folder listing before and after, so a
 * refused or broken write must leave nothing behind.
 */
#include "base/outputfile.h"
#include "sponsorfixture.h"
#include "store/cardgenerator.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// The sheets written to PDF by the command-line tool, read back with
// poppler's pdfinfo and pdftotext as a user's viewer would read them.
class TestPdfTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cardsToPdf_data();
    void cardsToPdf();
    void boardToPdf();
    void badArguments_data();
    void badArguments();
    void refusedCountNamesTheLimit_data();
    void refusedCountNamesTheLimit();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void outputNeverReplacesTheStore_data();
    void outputNeverReplacesTheStore();
    void outputNeverReplacesSpecialFiles_data();
    void outputNeverReplacesSpecialFiles();
    void fullDiskKeepsEarlierFile_data();
    void fullDiskKeepsEarlierFile();
    void everyOutputSaysAFileTooBig_data();
    void everyOutputSaysAFileTooBig();
    void storeNameWithSemicolon();
    void existingOutputs_data();
    void existingOutputs();
    void outputNeverTakesALogName_data();
    void outputNeverTakesALogName();
    void faultsKeepEarlierFile_data();
    void faultsKeepEarlierFile();
    void strayOfKilledWriteRemoved();
    void placeholdersPrintAsWritten();
    void printedCardsCounted_data();
    void printedCardsCounted();
    void hostileStoresEndInAWord_data();
    void hostileStoresEndInAWord();
    void tightLimitsEndInAWord_data();
    void tightLimitsEndInAWord();
    void caseInsensitiveDisk_data();
    void caseInsensitiveDisk();
    void sponsorsReadBackAsReported_data();
    void sponsorsReadBackAsReported();

private:
    // Outcome of one run of the tool: exitCode is the process's exit code, -1 when it ended by a
    // signal, -2 when it was still running at the timeout; errors and output are its standard
    // error and standard output decoded as UTF-8.
    struct Result
    {
        int exitCode = -1;
        QString errors;
        QString output;
    };
    // Starts the tool in the test's folder with the given arguments and waits up to 120 s.
    // inChild, when set, runs in the forked child just before the tool's program is executed, so
    // limits and signal dispositions it sets carry into the tool; a non-empty faults string
    // preloads the fault shim and hands it the string.
    Result tool(const QStringList &arguments, const std::function<void()> &inChild = {},
                const QString &faults = {}) const;
    // Runs each statement on the SQLite file at path, creating the file when it does not exist,
    // and fails the current test on the first statement that does not execute.
    void runSql(const QString &path, const QStringList &statements) const;
    // Number of pages pdfinfo reports for the file, or -1 when its output has no Pages line.
    int pageCount(const QString &pdf) const;
    // Text of one page, counted from 1, as pdftotext -layout lays it out.
    QString pdfText(const QString &pdf, int page) const;

    // Holds the private fonts.conf and fontconfig cache for the whole test case; it has to outlive
    // every child, since each one reads FONTCONFIG_FILE.
    QTemporaryDir m_fontConfig;
    // Replaced in init() before every test function and data row, which deletes the previous
    // folder and everything the tool left in it.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Full path of Data.prm in the current folder, the store the tool opens when no --store is
    // given.
    QString m_store;
};

void TestPdfTool::initTestCase()
{
    // A tool starved of memory can leave fontconfig a half scan of a font
    // folder, which it then saves as that folder's cache: as root that is
    // the machine's cache, and every later program misses those fonts.
    // Here fontconfig reads the machine's caches and saves only to ours.
    QVERIFY(m_fontConfig.isValid());
    QFile config(m_fontConfig.filePath(QStringLiteral("fonts.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The cache path is XML-escaped because it goes into element text; the machine's own
    // configuration is included with ignore_missing="no", so that file is not treated as optional.
    config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
                 "  <cachedir>" + m_fontConfig.filePath(QStringLiteral("cache")).toHtmlEscaped().toUtf8() + "</cachedir>\n"
                 "  <include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n</fontconfig>\n");
    config.close();
    // Set in this process's environment, which QProcess children inherit, both by default and
    // through the systemEnvironment() copy tool() makes when it preloads the shim.
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
    // QFAIL in initTestCase stops the whole test case, since every check of a PDF's text reads it
    // through pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed to read the PDFs back");
}

void TestPdfTool::init()
{
    // A new QTemporaryDir per call, so no row sees files another row left; assigning it destroys
    // the previous one, which removes its folder.
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = m_folder->filePath(QStringLiteral("Data.prm"));
    // Twenty-three cards: several rows below depend on that count, such as 6000 asked giving five
    // pages that end with cards 21 to 23, or the warning that the store has 23.
    QVERIFY(store::writeCardStore(m_store, store::generateCards(23, 5), false));
}

TestPdfTool::Result TestPdfTool::tool(const QStringList &arguments, const std::function<void()> &inChild,
                                      const QString &faults) const
{
    QProcess process;
    // Relative names such as x.pdf or Data.prm resolve in the test's folder, and the default store
    // is found there.
    process.setWorkingDirectory(m_folder->path());
    if (inChild)
        process.setChildProcessModifier(inChild);
    // The shim is preloaded only for fault rows; the environment is copied from this process, so
    // FONTCONFIG_FILE still reaches the child.
    if (!faults.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NUMERELLA_FAULT_SHIM));
        environment.insert(QStringLiteral("NUMERELLA_FAULT"), faults);
        // The sanitizers' runtime then comes after the shim.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(NUMERELLA_TOOL), arguments);
    // A hung tool is killed and reported as -2 with a message in errors, so a hang fails the
    // comparison instead of blocking the run.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return Result{-2, QStringLiteral("still running after 120 s"), {}};
    }
    // A crash or kill maps to -1, which faultsKeepEarlierFile_data expects for the rows that end
    // the tool with a signal; both streams are read only once the process has ended.
    return Result{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                  QString::fromUtf8(process.readAllStandardError()), QString::fromUtf8(process.readAllStandardOutput())};
}

void TestPdfTool::runSql(const QString &path, const QStringList &statements) const
{
    {
        // The inner block matters: QSqlDatabase::removeDatabase below warns and keeps the
        // connection while a QSqlDatabase or QSqlQuery using it still exists, so both are
        // destroyed first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement));
        // Releases the last statement before the connection is closed.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

int TestPdfTool::pageCount(const QString &pdf) const
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    const QString output = QString::fromUtf8(info.readAllStandardOutput());
    // Static, so the pattern is compiled once for all calls; the number after the first "Pages:"
    // is taken.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch match = pages.match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString TestPdfTool::pdfText(const QString &pdf, int page) const
{
    QProcess text;
    // -f and -l both set to page restrict the text to that one page; "-" sends it to standard
    // output, which is read back below.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The rows fix a layout of five cards per page: one card fills one page, six need two with card 6
// alone on the last, and 6000 asked of the 23 stored give five pages with cards 21, 22 and 23 on
// the fifth.
void TestPdfTool::cardsToPdf_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QStringList>("lastPageCards");

    QTest::newRow("defaults: one card of series A") << QStringList{} << 1 << "A" << QStringList{"1"};
    QTest::newRow("six cards") << QStringList{"--count", "6", "--series", "B"} << 2 << "B"
                               << QStringList{"6"};
    QTest::newRow("more asked than stored") << QStringList{"--count", "6000", "--series", "Z9"} << 5
                                            << "Z9" << QStringList{"21", "22", "23"};
}

void TestPdfTool::cardsToPdf()
{
    QFETCH(QStringList, options);
    QFETCH(int, pages);
    QFETCH(QString, series);
    QFETCH(QStringList, lastPageCards);

    // An absolute path, so the PDF's place does not depend on the working folder, unlike the
    // store.
    const QString pdf = m_folder->filePath(QStringLiteral("cartelle.pdf"));
    // The store defaults to Data.prm in the working folder.
    const Result result = tool(QStringList{QStringLiteral("cards"), QStringLiteral("--pdf"), pdf} + options);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(pageCount(pdf), pages);

    // Only the last page is read: its footer must name it as the last, e.g. "Pagina 5 di 5" for
    // five pages.
    const QString last = pdfText(pdf, pages);
    QVERIFY2(last.contains(QStringLiteral("Pagina %1 di %1").arg(pages)), qPrintable(last));
    QVERIFY(last.contains(QStringLiteral("Stampato il")));
    // Each card on the page carries the word Cartella once, so the count equals the cards expected
    // there.
    QCOMPARE(last.count(QStringLiteral("Cartella")), lastPageCards.size());
    for (const QString &card : lastPageCards)
        QVERIFY2(last.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(card))), qPrintable(card));
    // The series must stand as a whole word once per card, so a series "A" shows up exactly as
    // often as the page has cards.
    QCOMPARE(last.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(series))), lastPageCards.size());
}

void TestPdfTool::boardToPdf()
{
    const QString pdf = m_folder->filePath(QStringLiteral("tabellone.pdf"));
    QCOMPARE(tool({QStringLiteral("board"), QStringLiteral("--pdf"), pdf}).exitCode, 0);
    QCOMPARE(pageCount(pdf), 1);
    const QString text = pdfText(pdf, 1);
    QVERIFY(text.contains(QStringLiteral("TABELLONE")));
    QVERIFY(text.contains(QStringLiteral("Stampato il")));
    // Spot values over the whole board, the first and last numbers among them; the board must fit
    // on one page.
    for (int number : {1, 10, 45, 81, 90})
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(number))),
                 qPrintable(QString::number(number)));
}

void TestPdfTool::badArguments_data()
{
    // Every row is a usage error the tool must reject before it writes anything.
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("cards without --pdf") << QStringList{"cards", "--count", "3"};
    QTest::newRow("count zero") << QStringList{"cards", "--pdf", "x.pdf", "--count", "0"};
    QTest::newRow("count above 6000") << QStringList{"cards", "--pdf", "x.pdf", "--count", "6001"};
    QTest::newRow("count not a number") << QStringList{"cards", "--pdf", "x.pdf", "--count", "tre"};
    QTest::newRow("count without value") << QStringList{"cards", "--pdf", "x.pdf", "--count"};
    QTest::newRow("unknown option") << QStringList{"cards", "--pdf", "x.pdf", "--colour"};
    QTest::newRow("from without to") << QStringList{"cards", "--pdf", "x.pdf", "--da", "5"};
    QTest::newRow("to before from") << QStringList{"cards", "--pdf", "x.pdf", "--da", "9", "--a", "5"};
    QTest::newRow("count with a range") << QStringList{"cards", "--pdf", "x.pdf", "--count", "5", "--da", "1", "--a", "5"};
    // 1 to 6001 spans 6001 cards, one more than the count limit.
    QTest::newRow("range above 6000 cards") << QStringList{"cards", "--pdf", "x.pdf", "--da", "1", "--a", "6001"};
    QTest::newRow("card zero") << QStringList{"cards", "--pdf", "x.pdf", "--da", "0", "--a", "5"};
    QTest::newRow("option given twice") << QStringList{"cards", "--pdf", "x.pdf", "--series", "A", "--series", "B"};
    QTest::newRow("large print given twice") << QStringList{"cards", "--pdf", "x.pdf", "--grande", "--grande"};
    QTest::newRow("nothing to write") << QStringList{"cards", "--grande"};
    // The card PDF and the report PDF are one file spelled two ways, so the pair is refused as
    // arguments.
    QTest::newRow("cards and report to one file") << QStringList{"cards", "--pdf", "x.pdf", "--resoconto-pdf", "./x.pdf"};
    // An empty --store value is a usage error, not a missing file.
    QTest::newRow("empty store") << QStringList{"cards", "--pdf", "x.pdf", "--store", ""};
    QTest::newRow("board without --pdf") << QStringList{"board"};
    QTest::newRow("board with extra") << QStringList{"board", "--pdf", "x.pdf", "altro"};
}

void TestPdfTool::badArguments()
{
    QFETCH(QStringList, arguments);
    const Result result = tool(arguments);
    // Usage errors exit 2, apart from the exit 1 of the runtime failures below, and print text
    // with "uso:" on standard error.
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.errors.contains(QStringLiteral("uso:")));
    // x.pdf, named by most rows, must not have been created, not even empty.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("x.pdf"))));
}

void TestPdfTool::refusedCountNamesTheLimit_data()
{
    QTest::addColumn<QString>("count");
    QTest::newRow("above the limit") << "6001";
    // A count that looks like a placeholder must not take the limit's place.
    QTest::newRow("placeholder") << "%2";
}

void TestPdfTool::refusedCountNamesTheLimit()
{
    QFETCH(QString, count);
    const Result result = tool({QStringLiteral("cards"), QStringLiteral("--pdf"), QStringLiteral("x.pdf"),
                                QStringLiteral("--count"), count});
    QCOMPARE(result.exitCode, 2);
    // QString::arg fills only the template's %1, so for "%2" the expected text reads "non valido:
    // %2 (deve essere da 1 a 6000)": the tool must keep the user's text and still give the limit.
    QVERIFY2(result.errors.contains(
                 QStringLiteral("numero di cartelle non valido: %1 (deve essere da 1 a 6000)").arg(count)),
             qPrintable(result.errors));
}

void TestPdfTool::failuresLeaveNoFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target");

    // altro.prm is never created here, so the store is missing.
    QTest::newRow("missing store") << QStringList{"cards", "--store", "altro.prm", "--pdf", "out.pdf"}
                                   << "out.pdf";
    // rotto.prm is written by the test itself before the run.
    QTest::newRow("store not a database") << QStringList{"cards", "--store", "rotto.prm", "--pdf", "out.pdf"}
                                          << "out.pdf";
    // No folder named manca exists, so the output's parent is missing.
    QTest::newRow("folder missing") << QStringList{"cards", "--pdf", "manca/out.pdf"} << "manca/out.pdf";
}

void TestPdfTool::failuresLeaveNoFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);

    QFile broken(m_folder->filePath(QStringLiteral("rotto.prm")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // 4096 copies of one byte: the file exists, but the row expects the tool not to read it as a
    // store.
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();

    const Result result = tool(arguments);
    // Runtime failures exit 1 and must say something on standard error.
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!result.errors.trimmed().isEmpty());
    QVERIFY(!QFile::exists(m_folder->filePath(target)));
    // Nothing half-written is left beside it either.
    const QStringList files = QDir(m_folder->path()).entryList(QDir::Files);
    // The listing must hold only the store and the broken file, so neither the target nor any
    // temporary file beside it remains.
    QCOMPARE(files, (QStringList{QStringLiteral("Data.prm"), QStringLiteral("rotto.prm")}));
    // A missing store is never created by looking for it.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("altro.prm"))));
}

void TestPdfTool::outputNeverReplacesTheStore_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("the store in the working folder") << QStringList{"cards", "--pdf", "Data.prm"};
    // The detour runs through sub, which the test creates.
    QTest::newRow("the store named with a detour") << QStringList{"cards", "--pdf", "./sub/../Data.prm"};
    // manca does not exist, so the system cannot resolve this path, though its text reduces to
    // Data.prm.
    QTest::newRow("a detour through a missing folder") << QStringList{"cards", "--pdf", "./manca/../Data.prm"};
    // The store itself is named through a detour while the output is plain Data.prm.
    QTest::newRow("the store given by --store") << QStringList{"cards", "--store", "sub/../Data.prm", "--pdf", "Data.prm"};
    // link.prm is a symbolic link to the store, made by the test.
    QTest::newRow("a symbolic link to the store") << QStringList{"cards", "--pdf", "link.prm"};
    // hard.prm is a second name for the store's inode.
    QTest::newRow("a hard link to the store") << QStringList{"cards", "--pdf", "hard.prm"};
    QTest::newRow("the board onto the store") << QStringList{"board", "--pdf", "Data.prm"};
}

// Whatever way the output names the card store, the store stays as it was.
void TestPdfTool::outputNeverReplacesTheStore()
{
    QFETCH(QStringList, arguments);
    // sub exists for the detour rows.
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("sub")));
    // The link's target is relative, so it resolves inside the test folder.
    QVERIFY(QFile::link(QStringLiteral("Data.prm"), m_folder->filePath(QStringLiteral("link.prm"))));
    // Gives the store a second directory entry with the same inode.
    QCOMPARE(::link(QFile::encodeName(m_store).constData(),
                    QFile::encodeName(m_folder->filePath(QStringLiteral("hard.prm"))).constData()), 0);
    // The hash taken before the run is compared after it to show the store's bytes are unchanged;
    // the listing shows no entry was added or removed.
    const QByteArray before = QCryptographicHash::hash(fileBytes(m_store), QCryptographicHash::Sha256);
    const QStringList entries = folderEntries(m_folder->path());

    const Result result = tool(arguments);
    // Every row, the board's included, must fail with exit 1 and "impossibile scrivere".
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(QStringLiteral("impossibile scrivere")), qPrintable(result.errors));
    QCOMPARE(QCryptographicHash::hash(fileBytes(m_store), QCryptographicHash::Sha256), before);
    QCOMPARE(folderEntries(m_folder->path()), entries);
    // The symbolic link must still be a link, not replaced by a file of its own.
    QVERIFY(QFileInfo(m_folder->filePath(QStringLiteral("link.prm"))).isSymLink());
}

void TestPdfTool::outputNeverReplacesSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("socket") << "socket";
    QTest::newRow("folder") << "folder";
    QTest::newRow("device") << "device";
}

// An output that exists and is no regular file is refused, never replaced
// by one (as root, --pdf /dev/null once replaced the device).
void TestPdfTool::outputNeverReplacesSpecialFiles()
{
    QFETCH(QString, kind);
    QString target = m_folder->filePath(QStringLiteral("uscita"));
    // -1 means there is no socket to close at the end.
    int socket = -1;
    if (kind == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
    } else if (kind == u"socket") {
        // Binding a Unix socket leaves a socket file at target.
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(target);
        // Strictly less, so the zeroed address keeps a terminating NUL after the name.
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    } else if (kind == u"device") {
        // The same device as /dev/null: written, it would swallow the PDF.
        // Without root to make one, /dev/null itself.
        if (::geteuid() == 0)
            QCOMPARE(::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        else
            target = QStringLiteral("/dev/null");
    } else {
        // The folder row: a directory named uscita.
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("uscita")));
    }
    const QStringList entries = folderEntries(m_folder->path());
    // lstat rather than stat, so the entry itself is described; its inode and type are kept to
    // compare after each run.
    struct stat before;
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &before), 0);

    // Both commands run against the same special file with --force, and each must refuse it with
    // the target named in the message.
    for (const QString &command : {QStringLiteral("cards"), QStringLiteral("board")}) {
        const Result result = tool({command, QStringLiteral("--force"), QStringLiteral("--pdf"), target});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.errors.contains(QStringLiteral("impossibile scrivere '%1'").arg(target)), qPrintable(result.errors));
        struct stat after;
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &after), 0);
        // Same inode and mode: the entry was neither replaced nor changed in type or permissions.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(folderEntries(m_folder->path()), entries);
    }
    // The socket descriptor stays open through both runs and is closed only here.
    if (socket >= 0)
        ::close(socket);
}

void TestPdfTool::fullDiskKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("reason");

    // Here the child ignores SIGXFSZ, so an oversized write fails with an error the tool can
    // report.
    QTest::newRow("file size limit") << "rlimit" << "file troppo grande";
    // ulimit -f in a shell leaves SIGXFSZ at its default, which ends the
    // program without a word unless the writer ignores it.
    QTest::newRow("file size limit, signal at its default") << "rlimit-default" << "file troppo grande";
    // Needs root to mount a tmpfs, as the test below checks.
    QTest::newRow("full file system") << "tmpfs" << "spazio esaurito sul disco";
}

// The disk fills up during the last kilobytes of a PDF: the command fails
// with the system's reason and the earlier file stays whole.
void TestPdfTool::fullDiskKeepsEarlierFile()
{
    QFETCH(QString, limit);
    QFETCH(QString, reason);

    // 6000 cards are asked, 23 stored: five pages of some 30 kB.
    QString folder = m_folder->path();
    // Stays empty for the tmpfs row, so tool() sets no child modifier.
    std::function<void()> inChild;
    if (limit == u"rlimit") {
        inChild = [] {
            // An ignored signal stays ignored across exec, so the tool starts with SIGXFSZ
            // ignored; the file size limit set next is inherited too.
            std::signal(SIGXFSZ, SIG_IGN);
            // 20000 bytes, below the some 30 kB the five pages need, so the write passes the limit
            // during its last part.
            const rlimit size{20000, 20000};
            ::setrlimit(RLIMIT_FSIZE, &size);
        };
    } else if (limit == u"rlimit-default") {
        inChild = [] {
            // Reset to the default, so only the tool's own handling can keep the signal from
            // ending it; the row still expects exit 1 and the message.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit size{20000, 20000};
            ::setrlimit(RLIMIT_FSIZE, &size);
        };
    } else {
        // The tmpfs row's folder, mounted with 20 kB of space.
        folder = m_folder->filePath(QStringLiteral("piccolo"));
        QVERIFY(QDir().mkdir(folder));
        // Skipped rather than failed when not root or when the mount is refused.
        if (::geteuid() != 0
            || QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=20k", "tmpfs", folder}) != 0)
            QSKIP("a small file system needs a tmpfs mount, which this machine refuses");
    }
    const QString pdf = folder + QStringLiteral("/cartelle.pdf");
    // Earlier content the failed write must leave byte for byte.
    const QByteArray earlier = "%PDF-1.4 earlier good file\n";
    QVERIFY(writeFile(pdf, earlier));

    // --force lets the tool replace the existing file, so the failure comes from the lack of
    // space, not from the refusal of an existing output.
    const Result result = tool({QStringLiteral("cards"), QStringLiteral("--count"), QStringLiteral("6000"),
                                QStringLiteral("--force"), QStringLiteral("--pdf"), pdf}, inChild);
    // Read before the unmount, since after it the folder no longer shows the tmpfs files.
    const QByteArray after = fileBytes(pdf);
    const QStringList entries = folderEntries(folder);
    if (limit == u"tmpfs")
        QProcess::execute(QStringLiteral("umount"), {folder});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(reason), qPrintable(result.errors));
    QCOMPARE(after, earlier);
    QVERIFY(entries.contains(QStringLiteral("cartelle.pdf")));
    // The tmpfs folder holds only the PDF; the test folder holds it beside the store.
    QCOMPARE(entries.size(), limit == u"tmpfs" ? 1 : 2);   // alone, or beside the store
}

void TestPdfTool::everyOutputSaysAFileTooBig_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    // Three writers: a WAV of a spoken number, a new store of 2000 cards and the board PDF.
    QTest::newRow("spoken number") << QStringList{"annuncia", "47", "--wav", "47.wav"} << "47.wav";
    QTest::newRow("new store") << QStringList{"store", "--cards", "2000", "grande.prm"} << "grande.prm";
    QTest::newRow("board") << QStringList{"board", "--pdf", "tabellone.pdf"} << "tabellone.pdf";
}

// Past ulimit -f every writer fails in words and leaves nothing, where a
// writer whose own write failed once ended as if it had been done.
void TestPdfTool::everyOutputSaysAFileTooBig()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const QStringList before = folderEntries(m_folder->path());
    const Result result = tool(arguments, [] {
        std::signal(SIGXFSZ, SIG_IGN);
        // 8000 bytes with SIGXFSZ ignored, so each writer gets a write error instead of the
        // signal.
        const rlimit size{8000, 8000};
        ::setrlimit(RLIMIT_FSIZE, &size);
    });
    QCOMPARE(result.exitCode, 1);
    // The message must name both the output and the reason.
    QVERIFY2(result.errors.contains(QStringLiteral("impossibile scrivere '%1': file troppo grande").arg(output)),
             qPrintable(result.errors));
    // No file, whole or partial, may be left in the folder.
    QCOMPARE(folderEntries(m_folder->path()), before);
}

// The store is opened by its path: no character of its name is special.
void TestPdfTool::storeNameWithSemicolon()
{
    // The name holds semicolons and a key=value part; the tool must open this copy by its path and
    // read its cards.
    const QString name = QStringLiteral("serata; Data Source=altro.prm;.prm");
    QVERIFY(QFile::copy(m_store, m_folder->filePath(name)));
    const QString pdf = m_folder->filePath(QStringLiteral("cartelle.pdf"));
    const Result result = tool({QStringLiteral("cards"), QStringLiteral("--store"), name, QStringLiteral("--count"),
                                QStringLiteral("7"), QStringLiteral("--pdf"), pdf});
    QCOMPARE(result.exitCode, 0);
    // Seven cards at five per page make two pages, so the cards came from the copy.
    QCOMPARE(pageCount(pdf), 2);
}

void TestPdfTool::existingOutputs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");   // what lies at the target
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");   // empty: written

    const QString exists = QStringLiteral("il file esiste già (--force per sostituirlo)");
    const QString database = QStringLiteral("è un database");
    QTest::newRow("a plain file") << "board" << "plain" << "tabellone.pdf" << false << 1 << exists;
    QTest::newRow("a plain file, cards") << "cards" << "plain" << "cartelle.pdf" << false << 1 << exists;
    QTest::newRow("a plain file, --force") << "board" << "plain" << "tabellone.pdf" << true << 0 << "";
    QTest::newRow("a plain file, cards, --force") << "cards" << "plain" << "cartelle.pdf" << true << 0 << "";
    // A store of its own in a subfolder, refused with or without --force.
    QTest::newRow("another store") << "cards" << "store" << "altro/Data.prm" << false << 1 << database;
    QTest::newRow("another store, --force") << "cards" << "store" << "altro/Data.prm" << true << 1 << database;
    QTest::newRow("another store, board, --force") << "board" << "store" << "altro/Data.prm" << true << 1 << database;
    // A case-insensitive disk gives the store at another spelling.
    QTest::newRow("a store under another name, --force") << "board" << "store" << "DATA.PRM" << true << 1 << database;
    // A game file by its extension and its tables.
    QTest::newRow("a game file, --force") << "board" << "game" << "partita-1.tombola" << true << 1 << database;
    // gioco.db has no game extension, so only its tables mark it as a game.
    QTest::newRow("a game file by its schema, --force") << "board" << "game" << "gioco.db" << true << 1 << database;
    // Plain content under the .TOMBOLA extension in capitals: refused by its name alone, with a
    // message of its own.
    QTest::newRow("a game file by its name, --force") << "board" << "plain" << "partita-2.TOMBOLA" << true << 1
                                                       << "è il file di una partita";
    // serata.db holds a Serate table.
    QTest::newRow("an evening's database, --force") << "cards" << "evening" << "serata.db" << true << 1 << database;
    // Log content under the store's log name.
    QTest::newRow("a database's log, --force") << "board" << "log" << "Data.prm-wal" << true << 1
                                                << "è il registro delle modifiche di un database";
}

// An output that exists is replaced only when asked, and never when it holds
// the night's records or a store, whatever its name.
void TestPdfTool::existingOutputs()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(bool, force);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const QString path = m_folder->filePath(target);
    // Creates altro/ for the rows that need it and does nothing for the rest.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (kind == u"plain") {
        QVERIFY(writeFile(path, "%PDF-1.4 earlier\n"));
    } else if (kind == u"store") {
        // A small store of its own at the target, apart from m_store.
        QVERIFY(store::writeCardStore(path, store::generateCards(6, 1), false));
    } else if (kind == u"game") {
        // The game tables Partita and Estrazioni, with one drawn number.
        runSql(path, {QStringLiteral("CREATE TABLE Partita (Chiave TEXT PRIMARY KEY, Valore TEXT)"),
                      QStringLiteral("CREATE TABLE Estrazioni (Progressivo INTEGER PRIMARY KEY, Numero INTEGER)"),
                      QStringLiteral("INSERT INTO Estrazioni VALUES (1, 47)")});
    } else if (kind == u"evening") {
        runSql(path, {QStringLiteral("CREATE TABLE Serate (Nome TEXT)")});
    } else {
        // The log row: 32 bytes, the first four set by hand and the rest zero, which the row
        // expects the tool to take as a database's log.
        QByteArray log(32, '\0');
        log[0] = '\x37';
        log[1] = '\x7f';
        log[2] = '\x06';
        log[3] = '\x82';
        QVERIFY(writeFile(path, log));
    }
    // The target's bytes, the default store's bytes and the target folder's listing are kept; none
    // may change unless the row expects a write.
    const QByteArray before = fileBytes(path);
    const QByteArray store = fileBytes(m_store);
    const QStringList entries = folderEntries(QFileInfo(path).path());

    // The relative target resolves in the tool's working folder, the test folder.
    QStringList arguments{command, QStringLiteral("--pdf"), target};
    if (force)
        arguments << QStringLiteral("--force");
    const Result result = tool(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(fileBytes(m_store), store);
    QCOMPARE(folderEntries(QFileInfo(path).path()), entries);
    // An empty message means the row expects the PDF written over the earlier file.
    if (message.isEmpty()) {
        QVERIFY(fileBytes(path).startsWith("%PDF-"));
        QVERIFY(fileBytes(path) != before);
    } else {
        // The two-argument arg fills %1 and %2 in one pass, so text in the target is never taken
        // as a placeholder.
        QVERIFY2(result.errors.contains(QStringLiteral("impossibile scrivere '%1': %2").arg(target, message)),
                 qPrintable(result.errors));
        QCOMPARE(fileBytes(path), before);
    }
}

void TestPdfTool::outputNeverTakesALogName_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("refused");

    QTest::newRow("the store's write-ahead log") << "cards" << "Data.prm-wal" << true;
    QTest::newRow("the store's log index") << "board" << "Data.prm-shm" << true;
    QTest::newRow("the store's rollback journal, --force") << "board" << "Data.prm-journal" << true;
    // note.txt is written by the test and is no database, so its -wal name is just a file name.
    QTest::newRow("a log's name beside no database") << "board" << "note.txt-wal" << false;
}

// A PDF at the name SQLite gives a database's log would be taken for the
// log: every later read of the store would make files beside it, and a
// writer would wipe the PDF.
void TestPdfTool::outputNeverTakesALogName()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(bool, refused);
    // note.txt matters only to the last row.
    QVERIFY(writeFile(m_folder->filePath(QStringLiteral("note.txt")), "una nota\n"));
    const QStringList entries = folderEntries(m_folder->path());
    // Every row uses --force: a log name is refused anyway.
    const Result result = tool({command, QStringLiteral("--force"), QStringLiteral("--pdf"), target});
    if (!refused) {
        QCOMPARE(result.exitCode, 0);
        QVERIFY(fileBytes(m_folder->filePath(target)).startsWith("%PDF-"));
        return;
    }
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(QStringLiteral("impossibile scrivere '%1': è il nome del registro delle modifiche "
                                                   "del database accanto").arg(target)),
             qPrintable(result.errors));
    // No PDF at the log's name and nothing else new in the folder.
    QCOMPARE(folderEntries(m_folder->path()), entries);
    // And the store still reads without making anything beside it.
    QCOMPARE(tool({QStringLiteral("cards"), QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--pdf"),
                   QStringLiteral("cartelle.pdf")}).exitCode, 0);
    // The second run may add only its PDF; the list is sorted before the comparison, since the new
    // name was appended at the end.
    QStringList withPdf = entries + QStringList{QStringLiteral("cartelle.pdf")};
    withPdf.sort();
    QCOMPARE(folderEntries(m_folder->path()), withPdf);
}

void TestPdfTool::faultsKeepEarlierFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("exitCode");   // -1: ended by a signal
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("strayLeft");

    // Both command lines carry --force, since the target exists before the run.
    const QStringList cards{"cards", "--count", "6", "--force", "--pdf", "cartelle.pdf"};
    const QStringList store{"store", "--cards", "6", "--force", "altro.prm"};
    const QString diskError = QStringLiteral("errore di lettura o scrittura sul disco");
    // The shim makes fsync fail: the tool must report a disk error, exit 1 and keep the earlier
    // file.
    QTest::newRow("failing sync") << cards << "cartelle.pdf" << "fsync" << 1 << diskError << false;
    QTest::newRow("failing sync, no unnamed files") << cards << "cartelle.pdf" << "fsync,no-unnamed" << 1
                                                     << diskError << false;
    QTest::newRow("failing sync, store") << store << "altro.prm" << "fsync" << 1 << diskError << false;
    // Killed between taking a hidden name and replacing the target: the
    // hidden file stays, and the next write of the target removes it.
    QTest::newRow("killed at the rename") << cards << "cartelle.pdf" << "kill-at-rename" << -1 << "" << true;
    QTest::newRow("killed at the rename, no unnamed files") << cards << "cartelle.pdf" << "kill-at-rename,no-unnamed"
                                                             << -1 << "" << true;
    QTest::newRow("killed at the rename, store") << store << "altro.prm" << "kill-at-rename" << -1 << "" << true;
    // Terminated rather than killed: the row expects no hidden file left.
    QTest::newRow("terminated at the rename, no unnamed files") << cards << "cartelle.pdf"
                                                                 << "term-at-rename,no-unnamed" << -1 << "" << false;
}

// A disk that fails to sync, or a program killed at the worst moment: the
// earlier file stays whole, and nothing is left that the next write keeps.
void TestPdfTool::faultsKeepEarlierFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    QFETCH(QString, faults);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, strayLeft);

    const QString path = m_folder->filePath(target);
    // A .prm target gets a 12-card store of its own; a PDF target gets earlier text.
    if (target.endsWith(u".prm"))
        QVERIFY(store::writeCardStore(path, store::generateCards(12, 2), false));
    else
        QVERIFY(writeFile(path, "%PDF-1.4 earlier\n"));
    const QByteArray before = fileBytes(path);
    const QStringList entries = folderEntries(m_folder->path());

    // Only this run has the shim; the signal rows expect an empty message, which contains() always
    // finds.
    const Result result = tool(arguments, {}, faults);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
    QCOMPARE(fileBytes(path), before);
    QStringList after = folderEntries(m_folder->path());
    // The stray must be the one new entry, start with the tool's hidden prefix and with the
    // pending prefix for this target in particular.
    if (strayLeft) {
        QCOMPARE(after.size(), entries.size() + 1);
        const QStringList strays = after.filter(QRegularExpression(QStringLiteral("^\\.numerella-")));
        QCOMPARE(strays.size(), 1);
        QVERIFY(strays.first().startsWith(QString::fromLatin1(base::pendingNamePrefix(QFile::encodeName(target)))));
        after.removeAll(strays.first());
    }
    QCOMPARE(after, entries);

    // The second run has no faults: it must succeed, remove any stray, leave the folder as before
    // and put new content at the target.
    const Result again = tool(arguments);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(folderEntries(m_folder->path()), entries);
    QVERIFY(fileBytes(path) != before);
}

// Hidden files of a write still running, or of another target, are not the
// next write's to remove.
void TestPdfTool::strayOfKilledWriteRemoved()
{
    // A child that exits at once and is reaped gives the pid of a process known to have ended.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    ::waitpid(child, nullptr, 0);
    const QByteArray ended = QByteArray::number(child);
    const QByteArray prefix = base::pendingNamePrefix("tabellone.pdf");
    // Three hidden files of pending writes: one of the ended process for tabellone.pdf, one of
    // this running test process for the same target, and one of the ended process for altro.pdf.
    const QString stray = QString::fromLatin1(prefix + ended + "-a1b2c3");
    const QString running = QString::fromLatin1(prefix + QByteArray::number(::getpid()) + "-a1b2c3");
    const QString other = QString::fromLatin1(base::pendingNamePrefix("altro.pdf") + ended + "-a1b2c3");
    for (const QString &name : {stray, running, other})
        QVERIFY(writeFile(m_folder->filePath(name), "%PDF-1.4 half"));

    // Writing tabellone.pdf must remove the first alone.
    QCOMPARE(tool({QStringLiteral("board"), QStringLiteral("--pdf"), QStringLiteral("tabellone.pdf")}).exitCode, 0);
    const QStringList entries = folderEntries(m_folder->path());
    QVERIFY(!entries.contains(stray));
    QVERIFY(entries.contains(running));
    QVERIFY(entries.contains(other));
}

// Texts from the user and from the store go into pages and messages as
// they are: a placeholder in them takes nothing's place.
void TestPdfTool::placeholdersPrintAsWritten()
{
    // Card 1's Campo1 becomes %2(\): parentheses and a backslash are also what PDF string syntax
    // escapes, so the text must come through both placeholder filling and escaping.
    runSql(m_store, {QStringLiteral("UPDATE Cartelle SET Campo1 = '%2(\\)' WHERE ID = 1")});
    const QString pdf = m_folder->filePath(QStringLiteral("cartelle.pdf"));
    const Result printed = tool({QStringLiteral("cards"), QStringLiteral("--series"), QStringLiteral("X%1Y"),
                                 QStringLiteral("--pdf"), pdf});
    QCOMPARE(printed.exitCode, 0);
    const QString text = pdfText(pdf, 1);
    QVERIFY2(text.contains(QStringLiteral("X%1Y")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("%2(\\)")), qPrintable(text));

    // A store name with placeholders; no such file exists, so the run fails with a message naming
    // it.
    const QString store = QStringLiteral("serata %1 %2.prm");
    const Result refused = tool({QStringLiteral("cards"), QStringLiteral("--store"), store, QStringLiteral("--series"),
                                 QStringLiteral("%1"), QStringLiteral("--pdf"), QStringLiteral("%2.pdf")});
    QCOMPARE(refused.exitCode, 1);
    // arg fills the template's %1 once with the path; the %1 and %2 inside the path stay as
    // written, as the tool's message must show them.
    QVERIFY2(refused.errors.contains(QStringLiteral("Impossibile trovare il file '%1'.")
                                         .arg(m_folder->filePath(store))),
             qPrintable(refused.errors));

    // The sponsors' report names the run with the series as given, the
    // count after it untouched.
    const Result report = tool({QStringLiteral("cards"), QStringLiteral("--count"), QStringLiteral("5"),
                                QStringLiteral("--series"), QStringLiteral("X%4Y%3"), QStringLiteral("--resoconto")});
    QCOMPARE(report.exitCode, 0);
    // Five asked give cards 1 to 5, all stored, so all five are counted as printed.
    QVERIFY2(report.output.contains(QStringLiteral("cartelle da 1 a 5, serie X%4Y%3: 5 stampate")),
             qPrintable(report.output));
}

void TestPdfTool::printedCardsCounted_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("warning");   // empty: none

    QTest::newRow("one") << 1 << 0 << "1 cartella" << "";
    QTest::newRow("all asked") << 23 << 0 << "23 cartelle" << "";
    // 30 asked of 23: the PDF is written with 23, a warning goes to standard error and the exit is
    // still 0.
    QTest::newRow("more asked than stored") << 30 << 0 << "23 cartelle"
                                            << "attenzione: chieste 30 cartelle, l'archivio ne ha 23 con i numeri da 1 a 30";
    // A negative count tells the test to move every card ID up by 100 first, so the 5 asked find
    // none in 1 to 5 and no PDF is written.
    QTest::newRow("none in the range") << -5 << 1 << ""
                                       << "non ha cartelle con i numeri da 1 a 5: nessun PDF scritto";
}

void TestPdfTool::printedCardsCounted()
{
    QFETCH(int, count);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, warning);
    if (count < 0) {
        // IDs 1 to 23 become 101 to 123, none of them in the range asked.
        runSql(m_store, {QStringLiteral("UPDATE Cartelle SET ID = ID + 100")});
        count = -count;
    }
    const QString pdf = m_folder->filePath(QStringLiteral("cartelle.pdf"));
    const Result result = tool({QStringLiteral("cards"), QStringLiteral("--count"), QString::number(count),
                                QStringLiteral("--pdf"), pdf});
    QCOMPARE(result.exitCode, exitCode);
    // No warning expected: standard error must be empty.
    if (warning.isEmpty())
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors));
    else
        QVERIFY2(result.errors.contains(warning), qPrintable(result.errors));
    if (exitCode == 0)
        QCOMPARE(result.output, QStringLiteral("scritto %1: %2\n").arg(pdf, output));
    else
        QVERIFY(!QFile::exists(pdf));
}

void TestPdfTool::hostileStoresEndInAWord_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");

    // 27 cell columns with the seventh spelled "Campo 7", with a space, so the table has no
    // Campo7.
    QString cells;
    for (int cell = 1; cell <= 27; ++cell)
        cells += cell == 7 ? QStringLiteral(", \"Campo 7\"") : QStringLiteral(", Campo%1").arg(cell);
    QTest::newRow("a renamed cell column") << QStringLiteral("CREATE TABLE Cartelle (ID INTEGER%1)").arg(cells)
                                           << "manca la colonna Campo7";
    // A view whose single cell is a zero blob of 2,000,000,000 bytes.
    QTest::newRow("a view of a huge blob")
        << "CREATE VIEW Cartelle AS SELECT 1 AS ID, zeroblob(2000000000) AS Campo1"
        << "un valore è troppo grande";
    // Sixty cells of a long text each: read in a moment, never laid out.
    QTest::newRow("a view of sixty long texts")
        << "CREATE VIEW Cartelle AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 60) "
           "SELECT x AS ID, hex(zeroblob(450000)) AS Campo1, 2 AS Campo2, 3 AS Campo3, 4 AS Campo4, 5 AS Campo5, "
           "6 AS Campo6, 7 AS Campo7, 8 AS Campo8, 9 AS Campo9, 10 AS Campo10, 11 AS Campo11, 12 AS Campo12, "
           "13 AS Campo13, 14 AS Campo14, 15 AS Campo15, 16 AS Campo16, 17 AS Campo17, 18 AS Campo18, 19 AS Campo19, "
           "20 AS Campo20, 21 AS Campo21, 22 AS Campo22, 23 AS Campo23, 24 AS Campo24, 25 AS Campo25, 26 AS Campo26, "
           "27 AS Campo27 FROM c"
        << "la cartella 1 ha in Campo1 un valore di 900000 byte, troppo lungo per una cella";
}

void TestPdfTool::hostileStoresEndInAWord()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    // The generated store is deleted and runSql makes a new database holding only the given table
    // or view.
    QVERIFY(QFile::remove(m_store));
    runSql(m_store, {table});
    const QByteArray before = fileBytes(m_store);
    const QStringList entries = folderEntries(m_folder->path());

    // 6000 asked, so every row the hostile table or view yields falls in the range.
    const Result result = tool({QStringLiteral("cards"), QStringLiteral("--count"), QStringLiteral("6000"),
                                QStringLiteral("--pdf"), QStringLiteral("cartelle.pdf")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
    // The store must stay unchanged, reading it included.
    QCOMPARE(fileBytes(m_store), before);
    QCOMPARE(folderEntries(m_folder->path()), entries);
}

void TestPdfTool::tightLimitsEndInAWord_data()
{
    QTest::addColumn<int>("resource");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("message");

    // Six descriptors, the three standard streams among them: this row must fail with exit 1.
    QTest::newRow("six open files") << int(RLIMIT_NOFILE) << 6 << "troppo pochi file (ulimit -n)";
    // Near where Qt's drawing once waited for ever on a thread it could not
    // start, and fontconfig crashed; then up to where the command has room.
    for (int megabytes : {80, 86, 92, 98, 104, 110, 116, 122, 128}) {
        // 80 MB to 128 MB in steps of 6, in bytes; 128 MB is 134217728, within int.
        QTest::addRow("%d MB of memory", megabytes) << int(RLIMIT_AS) << megabytes * 1024 * 1024
                                                    << "memoria esaurita";
    }
}

// Under tight limits the tool ends, with a PDF or with a word: never a hang,
// never a crash.
void TestPdfTool::tightLimitsEndInAWord()
{
    QFETCH(int, resource);
    QFETCH(int, limit);
    QFETCH(QString, message);
#if defined(__SANITIZE_ADDRESS__)
    if (resource == RLIMIT_AS)
        QSKIP("the address sanitizer reserves far more memory than the limit");
#endif
    const QString pdf = m_folder->filePath(QStringLiteral("cartelle.pdf"));
    // 600 asked of 23 stored: a success gives five pages.
    const Result result = tool({QStringLiteral("cards"), QStringLiteral("--count"), QStringLiteral("600"),
                                QStringLiteral("--pdf"), pdf}, [resource, limit] {
        // The int is cast to the glibc resource type setrlimit takes.
        const rlimit bound{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(__rlimit_resource(resource), &bound);
    });
    // With six open files the tool must fail; the memory rows may fail or succeed.
    if (resource == RLIMIT_NOFILE)
        QCOMPARE(result.exitCode, 1);
    // Any other code, -1 for a crash or -2 for a hang, fails here.
    QVERIFY2(result.exitCode == 0 || result.exitCode == 1, qPrintable(result.errors));
    if (result.exitCode == 1) {
        QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
        QVERIFY(!QFile::exists(pdf));
    } else {
        QCOMPARE(pageCount(pdf), 5);
    }
    // No hidden file of a pending write may remain, whichever way the run ended.
    QCOMPARE(folderEntries(m_folder->path()).filter(QStringLiteral(".numerella-")), QStringList());
}

void TestPdfTool::caseInsensitiveDisk_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("the store under another spelling")
        << QStringList{"cards", "--pdf", "DATA.PRM"} << 1 << "è un database";
    QTest::newRow("the store under another spelling, --force")
        << QStringList{"cards", "--force", "--pdf", "data.prm"} << 1 << "è un database";
    QTest::newRow("the board onto the store, --force")
        << QStringList{"board", "--force", "--pdf", "DATA.prm"} << 1 << "è un database";
    // Cartelle.pdf exists on the backing disk, so CARTELLE.PDF is an earlier PDF by another
    // spelling: refused without --force, replaced with it.
    QTest::newRow("an earlier PDF under another spelling")
        << QStringList{"board", "--pdf", "CARTELLE.PDF"} << 1 << "il file esiste già";
    QTest::newRow("an earlier PDF under another spelling, --force")
        << QStringList{"board", "--force", "--pdf", "CARTELLE.PDF"} << 0 << "";
}

// A disk that matches names without regard to case and gives each spelling
// an inode of its own: the output's spelling of the store is still refused.
void TestPdfTool::caseInsensitiveDisk()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Skipped unless root, /dev/fuse and the fusepy module are all at hand.
    if (::geteuid() != 0 || !QFile::exists(QStringLiteral("/dev/fuse"))
        || QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-c", "import fusepy"}) != 0)
        QSKIP("a case-insensitive disk needs FUSE (/dev/fuse), root and python3-fusepy");

    const QString backing = m_folder->filePath(QStringLiteral("disco"));
    const QString mounted = m_folder->filePath(QStringLiteral("montato"));
    QVERIFY(QDir().mkdir(backing));
    QVERIFY(QDir().mkdir(mounted));
    QVERIFY(QFile::copy(m_store, backing + QStringLiteral("/Data.prm")));
    QVERIFY(writeFile(backing + QStringLiteral("/Cartelle.pdf"), "%PDF-1.4 earlier\n"));
    QProcess disk;
    // The script gets backing and mounted as arguments; the checks below read the results in
    // backing.
    disk.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(NUMERELLA_CASE_FS), backing, mounted});
    QVERIFY(disk.waitForStarted());
    struct stat folder;
    struct stat parent;
    // Polls for up to 10 s until mounted lies on a device other than its parent's, the sign the
    // mount is in place.
    QTRY_VERIFY_WITH_TIMEOUT(::stat(QFile::encodeName(mounted).constData(), &folder) == 0
                                 && ::stat(QFile::encodeName(m_folder->path()).constData(), &parent) == 0
                                 && folder.st_dev != parent.st_dev, 10000);
    // Unmounts and waits for the script on every return from here on, a failed check included.
    const auto unmount = qScopeGuard([&disk, &mounted] {
        QProcess::execute(QStringLiteral("umount"), {mounted});
        disk.waitForFinished(10000);
    });
    struct stat spelled;
    struct stat other;
    QCOMPARE(::stat(QFile::encodeName(mounted + QStringLiteral("/Data.prm")).constData(), &spelled), 0);
    QCOMPARE(::stat(QFile::encodeName(mounted + QStringLiteral("/DATA.PRM")).constData(), &other), 0);
    // The disk's property the test depends on: two spellings of one file give two inodes, so an
    // inode comparison alone cannot show they are one file.
    QVERIFY(spelled.st_ino != other.st_ino);
    const QByteArray store = fileBytes(m_store);
    const QByteArray earlier = fileBytes(backing + QStringLiteral("/Cartelle.pdf"));

    // Started directly rather than through tool(), since the working folder must be the mounted
    // one.
    QProcess process;
    process.setWorkingDirectory(mounted);
    process.start(QStringLiteral(NUMERELLA_TOOL), arguments);
    QVERIFY(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // The backing folder must hold only the two files, with the store unchanged.
    QCOMPARE(fileBytes(backing + QStringLiteral("/Data.prm")), store);
    QCOMPARE(folderEntries(backing), (QStringList{QStringLiteral("Cartelle.pdf"), QStringLiteral("Data.prm")}));
    if (exitCode == 0)
        QVERIFY(fileBytes(backing + QStringLiteral("/Cartelle.pdf")) != earlier);
    else
        QCOMPARE(fileBytes(backing + QStringLiteral("/Cartelle.pdf")), earlier);
}

void TestPdfTool::sponsorsReadBackAsReported_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("pages");

    // 600 cards at five per page give 120 pages; 281 to 333 are 53 cards on 11 pages; large print
    // puts one card on each page, so 45 to 52 make 8.
    QTest::newRow("600 cards") << QStringList{"--count", "600"} << 1 << 600 << 120;
    QTest::newRow("a second batch") << QStringList{"--da", "281", "--a", "333"} << 281 << 333 << 11;
    QTest::newRow("large print") << QStringList{"--da", "45", "--a", "52", "--grande"} << 45 << 52 << 8;
}

// An evening with three sponsors: every printed card carries the strip of
// the sponsor the report gives it, read back from the PDF as a viewer
// reads it; the report counts exactly the cards printed.
void TestPdfTool::sponsorsReadBackAsReported()
{
    QFETCH(QStringList, options);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, pages);

    QVERIFY(QFile::remove(m_store));
    // A 600-card store replaces the 23-card one.
    QVERIFY(store::writeCardStore(m_store, store::generateCards(600, 11), false));
    QVERIFY(sponsorfixture::writeThreeSponsors(m_folder->path()));
    const QString pdf = m_folder->filePath(QStringLiteral("sera.pdf"));
    const QString reportPdf = m_folder->filePath(QStringLiteral("resoconto.pdf"));
    // --resoconto puts the report on standard output, read by cardsOfReport; --resoconto-pdf
    // writes it to reportPdf as well.
    const Result result = tool(QStringList{"cards", "--pdf", pdf, "--resoconto", "--resoconto-pdf", reportPdf}
                               + options);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QCOMPARE(pageCount(pdf), pages);
    QVERIFY(pdfText(pdf, pages).contains(QStringLiteral("Pagina %1 di %1").arg(pages)));

    const QMap<int, QString> reported = sponsorfixture::cardsOfReport(result.output);
    const QMap<int, QString> printed = sponsorfixture::cardsOfPdf(pdf);
    // One entry per printed card, from first to last.
    QCOMPARE(printed.size(), last - first + 1);
    QCOMPARE(printed.firstKey(), first);
    QCOMPARE(printed.lastKey(), last);
    // Every card's sponsor in the PDF must equal the one the report gives it.
    QCOMPARE(printed, reported);
    // The rule itself: ranges first, then the shares two to one.
    if (first == 1) {
        QCOMPARE(printed.value(50), QStringLiteral("Bar"));
        QCOMPARE(printed.value(310), QStringLiteral("Bar"));
        // Ferramenta's 354 and Fiori's 176 make 530 of the 600, leaving 70 for Bar; 354 to 176 is
        // the two to one split, off by two.
        QCOMPARE(std::count(printed.cbegin(), printed.cend(), QStringLiteral("Ferramenta")), 354);
        QCOMPARE(std::count(printed.cbegin(), printed.cend(), QStringLiteral("Fiori")), 176);
    }
    // The first page of the report PDF must name every sponsor.
    const QString report = pdfText(reportPdf, 1);
    for (const QString &name : sponsorfixture::names())
        QVERIFY2(report.contains(name), qPrintable(report));
}

// Gives the program a main that runs each private slot in order, with initTestCase first and init
// before every function and data row.
QTEST_MAIN(TestPdfTool)
#include "tst_pdftool.moc"
