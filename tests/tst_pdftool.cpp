#include "sponsorfixture.h"
#include "store/cardgenerator.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
    void storeNameWithSemicolon();
    void sponsorsReadBackAsReported_data();
    void sponsorsReadBackAsReported();

private:
    struct Result
    {
        int exitCode = -1;
        QString errors;
        QString output;
    };
    Result tool(const QStringList &arguments, const std::function<void()> &inChild = {}) const;
    int pageCount(const QString &pdf) const;
    QString pdfText(const QString &pdf, int page) const;

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_store;
};

void TestPdfTool::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed to read the PDFs back");
}

void TestPdfTool::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = m_folder->filePath(QStringLiteral("Data.prm"));
    QVERIFY(store::writeCardStore(m_store, store::generateCards(23, 5), false));
}

TestPdfTool::Result TestPdfTool::tool(const QStringList &arguments, const std::function<void()> &inChild) const
{
    QProcess process;
    process.setWorkingDirectory(m_folder->path());
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(NUMERELLA_TOOL), arguments);
    process.waitForFinished(120000);
    return Result{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                  QString::fromUtf8(process.readAllStandardError()),
                  QString::fromUtf8(process.readAllStandardOutput())};
}

int TestPdfTool::pageCount(const QString &pdf) const
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    const QString output = QString::fromUtf8(info.readAllStandardOutput());
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch match = pages.match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString TestPdfTool::pdfText(const QString &pdf, int page) const
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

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

    const QString pdf = m_folder->filePath(QStringLiteral("cartelle.pdf"));
    // The store defaults to Data.prm in the working folder.
    const Result result = tool(QStringList{QStringLiteral("cards"), QStringLiteral("--pdf"), pdf} + options);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(pageCount(pdf), pages);

    const QString last = pdfText(pdf, pages);
    QVERIFY2(last.contains(QStringLiteral("Pagina %1 di %1").arg(pages)), qPrintable(last));
    QVERIFY(last.contains(QStringLiteral("Stampato il")));
    QCOMPARE(last.count(QStringLiteral("Cartella")), lastPageCards.size());
    for (const QString &card : lastPageCards)
        QVERIFY2(last.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(card))), qPrintable(card));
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
    for (int number : {1, 10, 45, 81, 90})
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(number))),
                 qPrintable(QString::number(number)));
}

void TestPdfTool::badArguments_data()
{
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
    QTest::newRow("range above 6000 cards") << QStringList{"cards", "--pdf", "x.pdf", "--da", "1", "--a", "6001"};
    QTest::newRow("card zero") << QStringList{"cards", "--pdf", "x.pdf", "--da", "0", "--a", "5"};
    QTest::newRow("option given twice") << QStringList{"cards", "--pdf", "x.pdf", "--series", "A", "--series", "B"};
    QTest::newRow("large print given twice") << QStringList{"cards", "--pdf", "x.pdf", "--grande", "--grande"};
    QTest::newRow("nothing to write") << QStringList{"cards", "--grande"};
    QTest::newRow("board without --pdf") << QStringList{"board"};
    QTest::newRow("board with extra") << QStringList{"board", "--pdf", "x.pdf", "altro"};
}

void TestPdfTool::badArguments()
{
    QFETCH(QStringList, arguments);
    const Result result = tool(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.errors.contains(QStringLiteral("uso:")));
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
    QVERIFY2(result.errors.contains(
                 QStringLiteral("numero di cartelle non valido: %1 (deve essere da 1 a 6000)").arg(count)),
             qPrintable(result.errors));
}

void TestPdfTool::failuresLeaveNoFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target");

    QTest::newRow("missing store") << QStringList{"cards", "--store", "altro.prm", "--pdf", "out.pdf"}
                                   << "out.pdf";
    QTest::newRow("store not a database") << QStringList{"cards", "--store", "rotto.prm", "--pdf", "out.pdf"}
                                          << "out.pdf";
    QTest::newRow("folder missing") << QStringList{"cards", "--pdf", "manca/out.pdf"} << "manca/out.pdf";
}

void TestPdfTool::failuresLeaveNoFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);

    QFile broken(m_folder->filePath(QStringLiteral("rotto.prm")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();

    const Result result = tool(arguments);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!result.errors.trimmed().isEmpty());
    QVERIFY(!QFile::exists(m_folder->filePath(target)));
    // Nothing half-written is left beside it either.
    const QStringList files = QDir(m_folder->path()).entryList(QDir::Files);
    QCOMPARE(files, (QStringList{QStringLiteral("Data.prm"), QStringLiteral("rotto.prm")}));
    // A missing store is never created by looking for it.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("altro.prm"))));
}

void TestPdfTool::outputNeverReplacesTheStore_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("the store in the working folder") << QStringList{"cards", "--pdf", "Data.prm"};
    QTest::newRow("the store named with a detour") << QStringList{"cards", "--pdf", "./sub/../Data.prm"};
    QTest::newRow("a detour through a missing folder") << QStringList{"cards", "--pdf", "./manca/../Data.prm"};
    QTest::newRow("the store given by --store") << QStringList{"cards", "--store", "sub/../Data.prm", "--pdf", "Data.prm"};
    QTest::newRow("a symbolic link to the store") << QStringList{"cards", "--pdf", "link.prm"};
    QTest::newRow("a hard link to the store") << QStringList{"cards", "--pdf", "hard.prm"};
    QTest::newRow("the board onto the store") << QStringList{"board", "--pdf", "Data.prm"};
}

// Whatever way the output names the card store, the store stays as it was.
void TestPdfTool::outputNeverReplacesTheStore()
{
    QFETCH(QStringList, arguments);
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(QStringLiteral("Data.prm"), m_folder->filePath(QStringLiteral("link.prm"))));
    QCOMPARE(::link(QFile::encodeName(m_store).constData(),
                    QFile::encodeName(m_folder->filePath(QStringLiteral("hard.prm"))).constData()), 0);
    const QByteArray before = QCryptographicHash::hash(fileBytes(m_store), QCryptographicHash::Sha256);
    const QStringList entries = folderEntries(m_folder->path());

    const Result result = tool(arguments);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(QStringLiteral("impossibile scrivere")), qPrintable(result.errors));
    QCOMPARE(QCryptographicHash::hash(fileBytes(m_store), QCryptographicHash::Sha256), before);
    QCOMPARE(folderEntries(m_folder->path()), entries);
    QVERIFY(QFileInfo(m_folder->filePath(QStringLiteral("link.prm"))).isSymLink());
}

void TestPdfTool::outputNeverReplacesSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("socket") << "socket";
    QTest::newRow("folder") << "folder";
}

// An output that exists and is no regular file is refused, never replaced
// by one (as root, --pdf /dev/null once replaced the device).
void TestPdfTool::outputNeverReplacesSpecialFiles()
{
    QFETCH(QString, kind);
    const QString target = m_folder->filePath(QStringLiteral("uscita"));
    int socket = -1;
    if (kind == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
    } else if (kind == u"socket") {
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(target);
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    } else {
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("uscita")));
    }
    const QStringList entries = folderEntries(m_folder->path());
    struct stat before;
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &before), 0);

    for (const QString &command : {QStringLiteral("cards"), QStringLiteral("board")}) {
        const Result result = tool({command, QStringLiteral("--pdf"), target});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.errors.contains(QStringLiteral("impossibile scrivere '%1'").arg(target)), qPrintable(result.errors));
        struct stat after;
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(folderEntries(m_folder->path()), entries);
    }
    if (socket >= 0)
        ::close(socket);
}

void TestPdfTool::fullDiskKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("reason");

    QTest::newRow("file size limit") << "rlimit" << "file troppo grande";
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
    std::function<void()> inChild;
    if (limit == u"rlimit") {
        inChild = [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{20000, 20000};
            ::setrlimit(RLIMIT_FSIZE, &size);
        };
    } else {
        folder = m_folder->filePath(QStringLiteral("piccolo"));
        QVERIFY(QDir().mkdir(folder));
        if (::geteuid() != 0
            || QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=20k", "tmpfs", folder}) != 0)
            QSKIP("a small file system needs a tmpfs mount, which this machine refuses");
    }
    const QString pdf = folder + QStringLiteral("/cartelle.pdf");
    const QByteArray earlier = "%PDF-1.4 earlier good file\n";
    QVERIFY(writeFile(pdf, earlier));

    const Result result = tool({QStringLiteral("cards"), QStringLiteral("--count"), QStringLiteral("6000"),
                                QStringLiteral("--pdf"), pdf}, inChild);
    const QByteArray after = fileBytes(pdf);
    const QStringList entries = folderEntries(folder);
    if (limit == u"tmpfs")
        QProcess::execute(QStringLiteral("umount"), {folder});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(reason), qPrintable(result.errors));
    QCOMPARE(after, earlier);
    QVERIFY(entries.contains(QStringLiteral("cartelle.pdf")));
    QCOMPARE(entries.size(), limit == u"rlimit" ? 2 : 1);   // beside the store, or alone
}

// The store is opened by its path: no character of its name is special.
void TestPdfTool::storeNameWithSemicolon()
{
    const QString name = QStringLiteral("serata; Data Source=altro.prm;.prm");
    QVERIFY(QFile::copy(m_store, m_folder->filePath(name)));
    const QString pdf = m_folder->filePath(QStringLiteral("cartelle.pdf"));
    const Result result = tool({QStringLiteral("cards"), QStringLiteral("--store"), name, QStringLiteral("--count"),
                                QStringLiteral("7"), QStringLiteral("--pdf"), pdf});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(pageCount(pdf), 2);
}

void TestPdfTool::sponsorsReadBackAsReported_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("pages");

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
    QVERIFY(store::writeCardStore(m_store, store::generateCards(600, 11), false));
    QVERIFY(sponsorfixture::writeThreeSponsors(m_folder->path()));
    const QString pdf = m_folder->filePath(QStringLiteral("sera.pdf"));
    const QString reportPdf = m_folder->filePath(QStringLiteral("resoconto.pdf"));
    const Result result = tool(QStringList{"cards", "--pdf", pdf, "--resoconto", "--resoconto-pdf", reportPdf}
                               + options);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QCOMPARE(pageCount(pdf), pages);
    QVERIFY(pdfText(pdf, pages).contains(QStringLiteral("Pagina %1 di %1").arg(pages)));

    const QMap<int, QString> reported = sponsorfixture::cardsOfReport(result.output);
    const QMap<int, QString> printed = sponsorfixture::cardsOfPdf(pdf);
    QCOMPARE(printed.size(), last - first + 1);
    QCOMPARE(printed.firstKey(), first);
    QCOMPARE(printed.lastKey(), last);
    QCOMPARE(printed, reported);
    // The rule itself: ranges first, then the shares two to one.
    if (first == 1) {
        QCOMPARE(printed.value(50), QStringLiteral("Bar"));
        QCOMPARE(printed.value(310), QStringLiteral("Bar"));
        QCOMPARE(std::count(printed.cbegin(), printed.cend(), QStringLiteral("Ferramenta")), 354);
        QCOMPARE(std::count(printed.cbegin(), printed.cend(), QStringLiteral("Fiori")), 176);
    }
    const QString report = pdfText(reportPdf, 1);
    for (const QString &name : sponsorfixture::names())
        QVERIFY2(report.contains(name), qPrintable(report));
}

QTEST_MAIN(TestPdfTool)
#include "tst_pdftool.moc"
