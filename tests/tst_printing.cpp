#include "base/failure.h"
#include "base/fonts.h"
#include "report/run.h"
#include "report/ui/printing.h"
#include "sheets/cardsheet.h"
#include "sponsorfixture.h"
#include "testpipeline.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cups/cups.h>

#include <sys/prctl.h>
#include <csignal>
#include <unistd.h>

namespace {

constexpr int cardsPerPage = 5;
const char cupsPdfBackend[] = "/usr/lib/cups/backend/cups-pdf";
const char cupsPdfPpd[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// cups-pdf reads the settings of a queue whose device is cups-pdf:/NAME from
// this folder, built into it.
const char cupsPdfSettingsFolder[] = "/etc/cups";

// A CUPS server of the test's own: its settings, spool, logs and socket in a
// temporary folder, one cups-pdf queue writing its PDF files there too. Only
// cups-pdf's settings for that queue lie outside, under a name no other
// queue has, and go when the server goes.
class OwnCups
{
public:
    ~OwnCups() { stop(); }

    // Empty when the server runs, else why it cannot.
    QString start()
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty())
            return QStringLiteral("cupsd is not installed (Debian package cups)");
        if (!QFile::exists(QLatin1String(cupsPdfBackend)) || !QFile::exists(QLatin1String(cupsPdfPpd)))
            return QStringLiteral("cups-pdf is not installed (Debian package printer-driver-cups-pdf)");
        if (QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")}).isEmpty())
            return QStringLiteral("lpadmin is not installed (Debian package cups-client)");
        if (geteuid() != 0)
            return QStringLiteral("cupsd runs the cups-pdf backend only when started as root");
        if (!m_folder.isValid())
            return QStringLiteral("no temporary folder");
        QFile profiles(QStringLiteral("/sys/kernel/security/apparmor/profiles"));
        if (profiles.open(QIODevice::ReadOnly)
            && profiles.readAll().contains(QByteArray(cupsPdfBackend) + " (enforce)"))
            return QStringLiteral("AppArmor lets cups-pdf write only to its own folders");

        // The filters run as the lp user and read the spool through this folder.
        QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   | QFile::ReadGroup | QFile::ExeGroup
                                                   | QFile::ReadOther | QFile::ExeOther);
        QDir(m_folder.path()).mkpath(QStringLiteral("out"));
        QDir(m_folder.path()).mkpath(QStringLiteral("log"));
        m_queue = QStringLiteral("numerella-test-%1").arg(QCoreApplication::applicationPid());
        m_socket = m_folder.filePath(QStringLiteral("cups.sock"));

        const QString folder = m_folder.path();
        if (!write(QStringLiteral("cupsd.conf"),
                   QStringLiteral("Listen %1\n"
                                  "LogLevel debug\n"
                                  "Browsing No\n"
                                  "WebInterface No\n"
                                  "DefaultAuthType None\n"
                                  // A job whose filters fail ends there, the queue goes on.
                                  "ErrorPolicy abort-job\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                       .arg(m_socket))
            || !write(QStringLiteral("cups-files.conf"),
                      QStringLiteral("ServerRoot %1\n"
                                     "RequestRoot %1/spool\n"
                                     "CacheDir %1/cache\n"
                                     "StateDir %1/state\n"
                                     "ErrorLog %1/log/error_log\n"
                                     "AccessLog %1/log/access_log\n"
                                     "PageLog %1/log/page_log\n"
                                     "User lp\nGroup lp\nSystemGroup root\n")
                          .arg(folder)))
            return QStringLiteral("cannot write the server's settings");

        m_settings = QStringLiteral("%1/cups-pdf-%2.conf").arg(QLatin1String(cupsPdfSettingsFolder), m_queue);
        QFile settings(m_settings);
        if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write %1: %2").arg(m_settings, settings.errorString());
        // Label 1 puts the job's number in each file's name.
        settings.write(QStringLiteral("Out %1/out\nAnonDirName %1/out\nSpool %1/cups-pdf-spool\n"
                                      "Log %1/log\nLabel 1\nGrp root\n")
                           .arg(folder)
                           .toUtf8());
        settings.close();

        m_cupsd.setProgram(cupsd);
        m_cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), m_folder.filePath(QStringLiteral("cupsd.conf")),
                              QStringLiteral("-s"), m_folder.filePath(QStringLiteral("cups-files.conf"))});
        // The server ends with the test, even one that crashed.
        m_cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_cupsd.start();
        if (!m_cupsd.waitForStarted())
            return QStringLiteral("cupsd did not start: %1").arg(m_cupsd.errorString());

        // For this process's own CUPS calls, Qt's print dialog among them, and
        // for the commands below.
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        cupsSetServer(m_socket.toLocal8Bit().constData());

        QDeadlineTimer deadline(10000);
        while (!QFile::exists(m_socket) && !deadline.hasExpired())
            QThread::msleep(20);
        if (!QFile::exists(m_socket))
            return QStringLiteral("cupsd did not open its socket; see %1/log/error_log").arg(folder);

        // cups-pdf writes one copy whatever it is asked: told so, CUPS's filters
        // put every copy into the document it gets. Offering both sides lets
        // the dialog choose them; the file shows the pages all the same.
        static constexpr char duplexOption[] =
            "*OpenUI *Duplex/2-Sided Printing: PickOne\n"
            "*DefaultDuplex: None\n"
            "*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
            "*Duplex DuplexNoTumble/Long Edge: \"<</Duplex true/Tumble false>>setpagedevice\"\n"
            "*Duplex DuplexTumble/Short Edge: \"<</Duplex true/Tumble true>>setpagedevice\"\n"
            "*CloseUI: *Duplex\n";
        const QString ppd = m_folder.filePath(QStringLiteral("cups-pdf.ppd"));
        QFile driver(QString::fromLatin1(cupsPdfPpd));
        if (!driver.open(QIODevice::ReadOnly)
            || !write(QStringLiteral("cups-pdf.ppd"),
                      QString::fromLatin1(driver.readAll() + "*cupsManualCopies: True\n" + duplexOption)))
            return QStringLiteral("cannot copy %1").arg(QLatin1String(cupsPdfPpd));

        const QString device = QStringLiteral("cups-pdf:/") + m_queue;
        if (!run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_queue, QStringLiteral("-v"), device,
                                             QStringLiteral("-P"), ppd, QStringLiteral("-E")})
            || !run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), m_queue})
            // Ghostscript, the renderer otherwise, turns the pages' fonts into
            // Type 3 glyphs whose text no reader can get back.
            || !run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_queue, QStringLiteral("-o"),
                                                QStringLiteral("pdftops-renderer-default=pdftocairo")}))
            return QStringLiteral("lpadmin could not add the queue");
        return QString();
    }

    void stop()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
            m_cupsd.waitForFinished();
        }
        if (!m_settings.isEmpty())
            QFile::remove(m_settings);
        m_settings.clear();
    }

    // Runs a CUPS command against this server; true when it succeeded.
    bool run(const QString &command, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command, arguments);
        const bool succeeded = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
                               && process.exitCode() == 0;
        if (!succeeded)
            qWarning().noquote() << command << arguments.join(u' ') << process.readAll();
        return succeeded;
    }

    QString queue() const { return m_queue; }
    QString outFolder() const { return m_folder.filePath(QStringLiteral("out")); }

private:
    bool write(const QString &name, const QString &text) const
    {
        QFile file(m_folder.filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
    }

    QTemporaryDir m_folder;
    QProcess m_cupsd;
    QString m_queue;
    QString m_socket;
    QString m_settings;
};

struct Job
{
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// Every job the queue has held, oldest first.
QList<Job> queueJobs(const QString &queue)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<Job> list;
    for (int i = 0; i < count; ++i)
        list.append(Job{jobs[i].id, jobs[i].state});
    cupsFreeJobs(count, jobs);
    std::sort(list.begin(), list.end(), [](const Job &a, const Job &b) { return a.id < b.id; });
    return list;
}

int newestJob(const QString &queue)
{
    const QList<Job> jobs = queueJobs(queue);
    return jobs.isEmpty() ? 0 : jobs.last().id;
}

// Waits until the job has ended, and returns how.
ipp_jstate_t jobEnd(const QString &queue, int id)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        for (const Job &job : queueJobs(queue)) {
            if (job.id == id && job.state >= IPP_JSTATE_CANCELED)
                return job.state;
        }
        QThread::msleep(50);
    }
    return IPP_JSTATE_PROCESSING;
}

// A job attribute as the server keeps it; empty when the job has none.
QString jobAttribute(int id, const char *name)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 QStringLiteral("ipp://localhost/jobs/%1").arg(id).toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString value;
    if (ipp_attribute_t *attribute = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
        char text[256];
        ippAttributeString(attribute, text, sizeof text);
        value = QString::fromUtf8(text);
    }
    ippDelete(response);
    return value;
}

// The PDF file cups-pdf wrote for a job; empty when there is none.
QString jobFile(const QString &folder, int id)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*job_%1.pdf").arg(id)}, QDir::Files);
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

// What a printed page says: its footer's page number and page count, and the
// numbers of the cards on it.
struct PrintedPage
{
    int number = 0;
    int count = 0;
    QList<int> cards;

    bool operator==(const PrintedPage &) const = default;
};

QString describe(const QList<PrintedPage> &pages)
{
    QStringList texts;
    for (const PrintedPage &page : pages) {
        QStringList cards;
        for (const int card : page.cards)
            cards.append(QString::number(card));
        texts.append(QStringLiteral("Pagina %1 di %2 [%3]").arg(page.number).arg(page.count).arg(cards.join(u' ')));
    }
    return texts.join(QStringLiteral(", "));
}

QList<PrintedPage> printedPages(const QString &pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdfPath, QStringLiteral("-")});
    if (!process.waitForFinished() || process.exitCode() != 0)
        return {};
    QStringList texts = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!texts.isEmpty() && texts.last().trimmed().isEmpty())
        texts.removeLast();
    static const QRegularExpression footer(QStringLiteral("Pagina (\\d+) di (\\d+)"));
    // The card number stands under the word in the box at the card's corner.
    static const QRegularExpression cardBox(QStringLiteral("Cartella\\s+(\\d+)\\s"));
    QList<PrintedPage> pages;
    for (const QString &text : std::as_const(texts)) {
        PrintedPage page;
        const QRegularExpressionMatch match = footer.match(text);
        if (match.hasMatch()) {
            page.number = match.captured(1).toInt();
            page.count = match.captured(2).toInt();
        }
        for (const QRegularExpressionMatch &card : cardBox.globalMatch(text))
            page.cards.append(card.captured(1).toInt());
        pages.append(page);
    }
    return pages;
}

// The pages of a sheet of cardCount cards, as they should come out.
QList<PrintedPage> expectedPages(const QList<int> &numbers, int cardCount)
{
    const int pageCount = (cardCount + cardsPerPage - 1) / cardsPerPage;
    QList<PrintedPage> pages;
    for (const int number : numbers) {
        PrintedPage page{number, pageCount, {}};
        for (int card = (number - 1) * cardsPerPage + 1; card <= std::min(number * cardsPerPage, cardCount); ++card)
            page.cards.append(card);
        pages.append(page);
    }
    return pages;
}

QList<int> numbersFrom(const QString &text)
{
    QList<int> numbers;
    for (const QString &number : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers.append(number.toInt());
    return numbers;
}

// What the user does in Qt's print dialog before pressing Print.
struct DialogChoice
{
    QString pages;       // "Pagine" typed, or empty
    int from = 0;        // "Pagine da ... a ...", when from > 0
    int to = 0;
    int copies = 1;
    bool collate = true;
    bool reverse = false;
    bool bothSides = false;   // turned over along the long edge
};

// Fills the print dialog printRun opens as a user would and presses its
// print button; what the dialog says meanwhile goes to shown.
class DialogFiller : public QObject
{
public:
    DialogFiller(const QString &queue, const DialogChoice &choice) : m_queue(queue), m_choice(choice)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &DialogFiller::fill);
        m_timer.start();
    }

    bool filled() const { return m_filled; }

private:
    void fill()
    {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || m_filled)
            return;
        m_filled = true;
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        printers->setCurrentIndex(printers->findText(m_queue));
        if (!m_choice.pages.isEmpty()) {
            dialog->findChild<QRadioButton *>(QStringLiteral("pagesRadioButton"))->setChecked(true);
            dialog->findChild<QLineEdit *>(QStringLiteral("pagesLineEdit"))->setText(m_choice.pages);
        } else if (m_choice.from > 0) {
            dialog->findChild<QRadioButton *>(QStringLiteral("printRange"))->setChecked(true);
            dialog->findChild<QSpinBox *>(QStringLiteral("from"))->setValue(m_choice.from);
            dialog->findChild<QSpinBox *>(QStringLiteral("to"))->setValue(m_choice.to);
        }
        dialog->findChild<QSpinBox *>(QStringLiteral("copies"))->setValue(m_choice.copies);
        dialog->findChild<QCheckBox *>(QStringLiteral("collate"))->setChecked(m_choice.collate);
        dialog->findChild<QCheckBox *>(QStringLiteral("reverse"))->setChecked(m_choice.reverse);
        if (m_choice.bothSides)
            dialog->findChild<QRadioButton *>(QStringLiteral("duplexLong"))->setChecked(true);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }

    QString m_queue;
    DialogChoice m_choice;
    QTimer m_timer;
    bool m_filled = false;
};

// The card sheet over the test pipeline's cards.
struct CardSheet
{
    explicit CardSheet(int cards) : rows(TablePipeline::cards(cards)), layout(sheets::cardSheetLayout())
    {
        sheets::setSeriesLetter(layout, QStringLiteral("A"));
    }

    report::RunFactory factory()
    {
        return [this] { return std::make_unique<report::ReportRun>(layout, &rows); };
    }

    TablePipeline rows;
    report::Layout layout;
};

// What the print dialog leaves on the printer: Qt's own settings, and the
// CUPS options it keeps in its print engine (names each followed by a value).
struct PrinterSettings
{
    QString range{};            // a page range on the printer, or empty
    QStringList cupsOptions{};
    int copies = 1;
    bool collate = false;
    bool reverse = false;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;

    void applyTo(QPrinter &printer) const
    {
        if (!range.isEmpty()) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(QPageRanges::fromString(range));
        }
        // Where Qt's dialog puts them; the key is Qt's, unpublished.
        printer.printEngine()->setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00), cupsOptions);
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        printer.setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        printer.setDuplex(duplex);
    }
};

// The tests that print need the test's own CUPS server.
bool needsCups(const char *testFunction)
{
    return qstrcmp(testFunction, "chosenPages") != 0 && qstrcmp(testFunction, "jobOptions") != 0;
}

} // namespace

Q_DECLARE_METATYPE(DialogChoice)
Q_DECLARE_METATYPE(PrinterSettings)

class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void chosenPages_data();
    void chosenPages();
    void jobOptions_data();
    void jobOptions();

    void printsExactlyTheChosenPages_data();
    void printsExactlyTheChosenPages();
    void reprintsOneSpoiledSheet();
    void cancelWithdrawsTheJob();
    void refusedJobIsReported();
    void choiceOutsideTheSheetIsReported();
    void sponsorsReachThePrinter();

private:
    // Prints the sheet through printRun with the dialog filled in as given;
    // returns the new job's number, 0 when no job was made.
    int printThroughDialog(CardSheet &sheet, const DialogChoice &choice);

    OwnCups m_cups;
    QString m_whyNoCups;   // empty when the tests that print can run
};

void TestPrinting::initTestCase()
{
    base::fonts::loadApplicationFonts();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        m_whyNoCups = QStringLiteral("pdftotext (poppler-utils) reads the printed pages back");
    else if (const QString whyNot = m_cups.start(); !whyNot.isEmpty())
        m_whyNoCups = QStringLiteral("No CUPS server of the test's own: ") + whyNot;
}

void TestPrinting::init()
{
    if (!m_whyNoCups.isEmpty() && needsCups(QTest::currentTestFunction()))
        QSKIP(qPrintable(m_whyNoCups));
}

void TestPrinting::chosenPages_data()
{
    QTest::addColumn<PrinterSettings>("settings");
    QTest::addColumn<QList<int>>("pages");   // indexes from 0, out of 6
    QTest::newRow("every page") << PrinterSettings{} << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("range on the printer") << PrinterSettings{.range = QStringLiteral("2-3")} << QList<int>{1, 2};
    QTest::newRow("range on the printer and in the options")
        << PrinterSettings{.range = QStringLiteral("2-3"), .cupsOptions = {"page-ranges", "2-3"}}
        << QList<int>{1, 2};
    QTest::newRow("range in the options alone")
        << PrinterSettings{.cupsOptions = {"page-ranges", "1,5-6"}} << QList<int>{0, 4, 5};
    QTest::newRow("past the end") << PrinterSettings{.range = QStringLiteral("5-9")} << QList<int>{4, 5};
    QTest::newRow("none there") << PrinterSettings{.range = QStringLiteral("7-9")} << QList<int>{};
    QTest::newRow("odd pages of a range")
        << PrinterSettings{.range = QStringLiteral("2-5"), .cupsOptions = {"page-set", "odd"}}
        << QList<int>{2, 4};
    QTest::newRow("even pages")
        << PrinterSettings{.cupsOptions = {"page-set", "even"}} << QList<int>{1, 3, 5};
    QTest::newRow("reverse leaves the document's order")
        << PrinterSettings{.range = QStringLiteral("2-4"), .reverse = true} << QList<int>{1, 2, 3};
}

void TestPrinting::chosenPages()
{
    QFETCH(PrinterSettings, settings);
    QFETCH(QList<int>, pages);
    QPrinter printer(QPrinter::HighResolution);
    settings.applyTo(printer);
    QCOMPARE(report::selectedPages(printer, 6), pages);
}

void TestPrinting::jobOptions_data()
{
    QTest::addColumn<PrinterSettings>("settings");
    QTest::addColumn<QStringList>("options");   // "name=value", in any order
    QTest::newRow("one copy") << PrinterSettings{}
                              << QStringList{"copies=1", "sides=one-sided", "media=A4"};
    QTest::newRow("collated copies")
        << PrinterSettings{.copies = 2, .collate = true}
        << QStringList{"copies=2", "Collate=True", "multiple-document-handling=separate-documents-collated-copies",
                       "sides=one-sided", "media=A4"};
    QTest::newRow("uncollated copies")
        << PrinterSettings{.copies = 3, .collate = false}
        << QStringList{"copies=3", "Collate=False",
                       "multiple-document-handling=separate-documents-uncollated-copies", "sides=one-sided",
                       "media=A4"};
    QTest::newRow("reverse order") << PrinterSettings{.reverse = true}
                                   << QStringList{"copies=1", "sides=one-sided", "outputorder=reverse", "media=A4"};
    QTest::newRow("both sides, turned as the printer likes")
        << PrinterSettings{.duplex = QPrinter::DuplexAuto}
        << QStringList{"copies=1", "sides=two-sided-long-edge", "media=A4"};
    QTest::newRow("both sides, short edge")
        << PrinterSettings{.duplex = QPrinter::DuplexShortSide}
        << QStringList{"copies=1", "sides=two-sided-short-edge", "media=A4"};
    // The dialog's own job options go along; its page list and page set do
    // not, nor do its values for what the program decides.
    QTest::newRow("dialog's options")
        << PrinterSettings{.range = QStringLiteral("2-3"),
                           .cupsOptions = {"number-up", "2", "job-priority", "50", "page-ranges", "2-3",
                                           "page-set", "odd", "copies", "5", "outputorder", "reverse"}}
        << QStringList{"number-up=2", "job-priority=50", "copies=1", "sides=one-sided", "media=A4"};
}

void TestPrinting::jobOptions()
{
    QFETCH(PrinterSettings, settings);
    QFETCH(QStringList, options);
    CardSheet sheet(1);
    QPrinter printer(QPrinter::HighResolution);
    report::setUpPrinter(printer, sheet.layout);
    settings.applyTo(printer);

    QStringList made;
    for (const report::CupsOption &option : report::cupsJobOptions(printer))
        made.append(QString::fromUtf8(option.first + '=' + option.second));
    made.sort();
    options.sort();
    QCOMPARE(made, options);
}

void TestPrinting::cleanupTestCase()
{
    m_cups.stop();
}

int TestPrinting::printThroughDialog(CardSheet &sheet, const DialogChoice &choice)
{
    const int before = newestJob(m_cups.queue());
    DialogFiller filler(m_cups.queue(), choice);
    report::printRun(nullptr, sheet.factory());
    if (!filler.filled())
        return 0;
    const int job = newestJob(m_cups.queue());
    return job > before ? job : 0;
}

void TestPrinting::printsExactlyTheChosenPages_data()
{
    QTest::addColumn<DialogChoice>("choice");
    QTest::addColumn<QString>("pages");   // page numbers as they come out
    QTest::addColumn<int>("copies");      // what the job asks of CUPS

    QTest::newRow("Pagine 2-3") << DialogChoice{QStringLiteral("2-3")} << "2,3" << 1;
    QTest::newRow("Pagine 5") << DialogChoice{QStringLiteral("5")} << "5" << 1;
    QTest::newRow("Pagine 1,3,5-6") << DialogChoice{QStringLiteral("1,3,5-6")} << "1,3,5,6" << 1;
    QTest::newRow("Pagine da 2 a 3") << DialogChoice{QString(), 2, 3} << "2,3" << 1;
    QTest::newRow("every page") << DialogChoice{} << "1,2,3,4,5,6" << 1;
    QTest::newRow("reverse order") << DialogChoice{QStringLiteral("2-4"), 0, 0, 1, true, true} << "4,3,2" << 1;
    QTest::newRow("2 copies collated") << DialogChoice{QStringLiteral("2-3"), 0, 0, 2, true, false}
                                       << "2,3,2,3" << 2;
    QTest::newRow("2 copies not collated") << DialogChoice{QStringLiteral("2-3"), 0, 0, 2, false, false}
                                           << "2,2,3,3" << 2;
    QTest::newRow("reverse, 2 copies collated") << DialogChoice{QStringLiteral("1,5"), 0, 0, 2, true, true}
                                                << "5,1,5,1" << 2;
    QTest::newRow("both sides") << DialogChoice{QStringLiteral("2-3"), 0, 0, 1, true, false, true} << "2,3" << 1;
}

void TestPrinting::printsExactlyTheChosenPages()
{
    QFETCH(DialogChoice, choice);
    QFETCH(QString, pages);
    QFETCH(int, copies);
    CardSheet sheet(6 * cardsPerPage);

    const int job = printThroughDialog(sheet, choice);
    QVERIFY(job > 0);
    QCOMPARE(jobEnd(m_cups.queue(), job), IPP_JSTATE_COMPLETED);

    // The pages are chosen once, by the program: CUPS gets no page list to
    // apply a second time to a document that holds only the chosen pages.
    // The order and the copies are CUPS's alone.
    QCOMPARE(jobAttribute(job, "page-ranges"), QString());
    QCOMPARE(jobAttribute(job, "outputorder"), choice.reverse ? QStringLiteral("reverse") : QString());
    QCOMPARE(jobAttribute(job, "copies"), QString::number(copies));
    QCOMPARE(jobAttribute(job, "sides"), choice.bothSides ? QStringLiteral("two-sided-long-edge")
                                                          : QStringLiteral("one-sided"));

    const QString file = jobFile(m_cups.outFolder(), job);
    QVERIFY2(!file.isEmpty(), "cups-pdf wrote no file for the job");
    const QList<PrintedPage> printed = printedPages(file);
    const QList<PrintedPage> expected = expectedPages(numbersFrom(pages), 6 * cardsPerPage);
    QVERIFY2(printed == expected, qPrintable(describe(printed) + QStringLiteral("\n  expected ") + describe(expected)));
}

void TestPrinting::reprintsOneSpoiledSheet()
{
    // The sheet with cards 2996 to 3000 of a 6000-card run came out of the
    // printer crumpled: it alone is printed again.
    CardSheet sheet(6000);
    const int job = printThroughDialog(sheet, DialogChoice{QStringLiteral("600")});
    QVERIFY(job > 0);
    QCOMPARE(jobEnd(m_cups.queue(), job), IPP_JSTATE_COMPLETED);

    const QString file = jobFile(m_cups.outFolder(), job);
    QVERIFY(!file.isEmpty());
    const QList<PrintedPage> printed = printedPages(file);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().number, 600);
    QCOMPARE(printed.first().count, 1200);
    QCOMPARE(printed.first().cards, (QList<int>{2996, 2997, 2998, 2999, 3000}));
}

void TestPrinting::cancelWithdrawsTheJob()
{
    CardSheet sheet(6 * cardsPerPage);
    const std::unique_ptr<report::ReportRun> run = sheet.factory()();
    run->layoutAll();
    QPrinter printer(QPrinter::HighResolution);
    report::setUpPrinter(printer, sheet.layout);
    printer.setPrinterName(m_cups.queue());
    const int before = newestJob(m_cups.queue());

    int calls = 0;
    const bool finished = report::sendToPrinter(*run, printer, [&calls](qint64, qint64) {
        ++calls;
        return false;
    });

    QVERIFY(!finished);
    QCOMPARE(calls, 1);
    const int job = newestJob(m_cups.queue());
    QVERIFY(job > before);
    QCOMPARE(jobEnd(m_cups.queue(), job), IPP_JSTATE_CANCELED);
    QVERIFY(jobFile(m_cups.outFolder(), job).isEmpty());
}

void TestPrinting::refusedJobIsReported()
{
    // The whole reason reaches the user: CUPS's own words and what the
    // queue's keeper wrote when stopping it.
    const QString why = QStringLiteral("Carta finita nel vassoio 2, torno alle 21");
    QVERIFY(m_cups.run(QStringLiteral("cupsreject"), {QStringLiteral("-r"), why, m_cups.queue()}));
    CardSheet sheet(6 * cardsPerPage);
    const int before = newestJob(m_cups.queue());
    QString message;
    try {
        printThroughDialog(sheet, DialogChoice{QStringLiteral("2")});
    } catch (const Failure &failure) {
        message = failure.message();
    }
    QVERIFY(m_cups.run(QStringLiteral("cupsaccept"), {m_cups.queue()}));

    QVERIFY2(message.startsWith(QStringLiteral("La stampante %1 ha rifiutato la stampa: ").arg(m_cups.queue())),
             qPrintable(message));
    QVERIFY2(message.contains(m_cups.queue() + QStringLiteral("\" is not accepting jobs")), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral(" (%1)").arg(why)), qPrintable(message));
    QCOMPARE(newestJob(m_cups.queue()), before);
}

void TestPrinting::choiceOutsideTheSheetIsReported()
{
    CardSheet sheet(6 * cardsPerPage);
    const int before = newestJob(m_cups.queue());
    QString message;
    try {
        printThroughDialog(sheet, DialogChoice{QStringLiteral("7-9")});
    } catch (const Failure &failure) {
        message = failure.message();
    }
    QCOMPARE(message, QStringLiteral("Le pagine scelte non sono nel documento, che va da pagina 1 a pagina 6"));
    QCOMPARE(newestJob(m_cups.queue()), before);
}

// 600 cards of an evening with three sponsors, printed as from the preview
// to a PDF printer: every card on paper carries its sponsor's strip.
void TestPrinting::sponsorsReachThePrinter()
{
    QTemporaryDir evening;
    QVERIFY(sponsorfixture::writeThreeSponsors(evening.path()));
    const sheets::SponsorPlan plan = sheets::loadSponsorPlan(evening.filePath(QStringLiteral("Data.prm")));
    CardSheet sheet(600);
    sheets::setSponsorStrips(sheet.layout, plan);
    sheets::setSeriesLetter(sheet.layout, QStringLiteral("A"));

    const int job = printThroughDialog(sheet, DialogChoice{});
    QVERIFY(job > 0);
    QCOMPARE(jobEnd(m_cups.queue(), job), IPP_JSTATE_COMPLETED);
    const QString file = jobFile(m_cups.outFolder(), job);
    QVERIFY(!file.isEmpty());

    const QMap<int, QString> printed = sponsorfixture::cardsOfPdf(file);
    QCOMPARE(printed.size(), 600);
    for (auto it = printed.cbegin(); it != printed.cend(); ++it)
        QCOMPARE(it.value(), plan.sponsors.at(plan.sponsorFor(it.key())).name);
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
