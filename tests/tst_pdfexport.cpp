#include "base/failure.h"
#include "base/fonts.h"
#include "report/pdfexport.h"
#include "report/render.h"
#include "report/run.h"
#include "sheets/boardsheet.h"
#include "sheets/cardsheet.h"
#include "sheets/verbalesheet.h"
#include "testpipeline.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

// The PDF exporter's files read back as a printer's filters and a user's
// viewer read them: poppler's pdfinfo, pdftotext and pdffonts, and qpdf.
class TestPdfExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesInTheOrderGiven_data();
    void pagesInTheOrderGiven();
    void textsInsideTheirBoxes_data();
    void textsInsideTheirBoxes();
    void fontsEmbeddedAsSubsets();
    void repeatedBandsDrawnThroughOneForm();
    void failuresReported_data();
    void failuresReported();
    void sponsorStripsShareFormsAndPictures();
    void textSurvivesThePrintFilters_data();
    void textSurvivesThePrintFilters();

private:
    QString write(const ReportRun &run, const QList<int> &pages);
    static QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr);

    QTemporaryDir m_folder;
};

namespace {

constexpr qreal pointsPerMm = 72 / 25.4;
constexpr int cardCount = 13;   // three pages: five, five and three cards

// A device that takes the first bytes and then refuses, as a full disk does.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room) : m_room(room) {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        if (length > m_room) {
            setErrorString(QStringLiteral("disco pieno"));
            return -1;
        }
        m_room -= length;
        return length;
    }

private:
    qint64 m_room;
};

// Cards 1 to count whose cells read their own numbers, 1 to 27: short
// enough to fit a cell, as the numbers 1 to 90 do.
TablePipeline cards(int count)
{
    QStringList fields{QStringLiteral("ID")};
    QStringList cells;
    for (int campo = 1; campo <= 27; ++campo) {
        fields.append(QStringLiteral("Campo%1").arg(campo));
        cells.append(QString::number(campo));
    }
    QList<QStringList> rows;
    for (int id = 1; id <= count; ++id)
        rows.append(QStringList{QString::number(id)} + cells);
    return TablePipeline(fields, rows);
}

struct Word
{
    QRectF box;   // points from the page's top-left corner
    QString text;
};

QList<Word> words(const QString &bboxHtml)
{
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> found;
    for (const QRegularExpressionMatch &match : word.globalMatch(bboxHtml)) {
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        found.append(Word{QRectF(topLeft, bottomRight), match.captured(5)});
    }
    return found;
}

} // namespace

void TestPdfExport::initTestCase()
{
    for (const char *tool : {"pdfinfo", "pdftotext", "pdffonts", "qpdf", "gs"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is needed to read the PDFs back").arg(QLatin1String(tool))));
    }
    base::fonts::loadApplicationFonts();
    QVERIFY(m_folder.isValid());
}

QString TestPdfExport::run(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

QString TestPdfExport::write(const ReportRun &run, const QList<int> &pages)
{
    const QString path = m_folder.filePath(QStringLiteral("out.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    writePdf(run, pages, file);
    return path;
}

void TestPdfExport::pagesInTheOrderGiven_data()
{
    QTest::addColumn<QList<int>>("pages");

    QTest::newRow("every page") << QList<int>{0, 1, 2};
    QTest::newRow("reversed") << QList<int>{2, 1, 0};
    QTest::newRow("last and first") << QList<int>{2, 0};
    QTest::newRow("one from the middle") << QList<int>{1};
}

void TestPdfExport::pagesInTheOrderGiven()
{
    QFETCH(QList<int>, pages);
    TablePipeline pipeline = cards(cardCount);
    ReportRun report(sheets::cardSheetLayout(), &pipeline);
    report.layoutAll();
    QCOMPARE(report.pageCount(), 3);
    const QString pdf = write(report, pages);

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.size()))),
             qPrintable(info));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString page = QString::number(i + 1);
        const QString text = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), page, QStringLiteral("-l"), page, pdf,
                                  QStringLiteral("-")});
        const int index = pages.at(i);
        QVERIFY2(text.contains(QStringLiteral("Pagina %1 di 3").arg(index + 1)), qPrintable(text));
        // Cards 1-5 on the first page, 6-10 on the second, 11-13 on the
        // third, in their order down the page.
        const int first = index * 5 + 1;
        const int last = std::min(cardCount, first + 4);
        static const QRegularExpression cardNumber(QStringLiteral("Cartella\\s+(\\d+)"));
        QList<int> numbers;
        for (const QRegularExpressionMatch &match : cardNumber.globalMatch(text))
            numbers.append(match.captured(1).toInt());
        QList<int> expected;
        for (int card = first; card <= last; ++card)
            expected.append(card);
        QCOMPARE(numbers, expected);
    }
}

void TestPdfExport::textsInsideTheirBoxes_data()
{
    QTest::addColumn<int>("pageIndex");

    QTest::newRow("first page") << 0;
    QTest::newRow("last page, three cards") << 2;
}

// Every changing text (cell numbers, card numbers, "Pagina N di M") lands in
// the box the page's commands give it, so the form beneath and the texts on
// top line up.
void TestPdfExport::textsInsideTheirBoxes()
{
    QFETCH(int, pageIndex);
    TablePipeline pipeline = cards(cardCount);
    ReportRun report(sheets::cardSheetLayout(), &pipeline);
    report.layoutAll();
    const QString pdf = write(report, {pageIndex});
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QList<Word> found = words(html);
    QVERIFY(!found.isEmpty());

    const Page page = report.page(pageIndex);
    const qreal tolerancePt = 0.5;
    int checked = 0;
    for (const Command &command : page.commands) {
        if (command.kind != Command::Kind::Text || command.text().isEmpty())
            continue;
        const bool cell = command.element.startsWith(QLatin1String("ppDBText"));
        const bool pageSet = command.element == QLatin1String("ppSystemVariable3");
        if (!cell && !pageSet)
            continue;
        const QRectF boxPt(command.box.topLeft() * pointsPerMm, command.box.size() * pointsPerMm);
        // The first word of the text, nearest to its box.
        const QString first = command.text().split(QLatin1Char(' ')).first();
        const Word *nearest = nullptr;
        for (const Word &word : found) {
            if (word.text == first
                && (!nearest || QLineF(word.box.center(), boxPt.center()).length()
                                    < QLineF(nearest->box.center(), boxPt.center()).length())) {
                nearest = &word;
            }
        }
        QVERIFY2(nearest, qPrintable(command.text()));
        const QRectF allowed = boxPt.adjusted(-tolerancePt, -tolerancePt, tolerancePt, tolerancePt);
        QVERIFY2(allowed.left() <= nearest->box.left() && nearest->box.right() <= allowed.right()
                     && boxPt.contains(nearest->box.center()),
                 qPrintable(QStringLiteral("%1 at %2,%3-%4,%5 outside %6,%7-%8,%9")
                                .arg(command.text())
                                .arg(nearest->box.left()).arg(nearest->box.top())
                                .arg(nearest->box.right()).arg(nearest->box.bottom())
                                .arg(boxPt.left()).arg(boxPt.top())
                                .arg(boxPt.right()).arg(boxPt.bottom())));
        ++checked;
    }
    // 27 cells and a card number per card, and the page's own line.
    const int cards = pageIndex == 2 ? 3 : 5;
    QCOMPARE(checked, cards * 28 + 1);
}

void TestPdfExport::fontsEmbeddedAsSubsets()
{
    TablePipeline pipeline = cards(cardCount);
    ReportRun report(sheets::cardSheetLayout(), &pipeline);
    report.layoutAll();
    const QString pdf = write(report, allPages(report));

    const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'),
                                                                        Qt::SkipEmptyParts);
    // Two heading lines, then one a font: the card sheet sets five faces.
    QCOMPARE(lines.size(), 2 + 5);
    static const QRegularExpression subsetFont(QStringLiteral("^[A-Z]{6}\\+\\S+\\s.*\\byes\\s+yes\\s+yes\\s"));
    for (const QString &line : lines.mid(2))
        QVERIFY2(subsetFont.match(line).hasMatch(), qPrintable(line));

    int exitCode = -1;
    const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(check));
}

// Each card's frame, cells, advert strip, box and picture are one form drawn
// per card, and the footer's fixed text another: a PDF that wrote them again
// for every card would be several times larger and slower to print.
void TestPdfExport::repeatedBandsDrawnThroughOneForm()
{
    TablePipeline pipeline = cards(cardCount);
    ReportRun report(sheets::cardSheetLayout(), &pipeline);
    report.layoutAll();
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    writePdf(report, allPages(report), buffer);
    const QByteArray pdf = buffer.data();
    QCOMPARE(pdf.count("/Subtype /Form"), 2);
    QCOMPARE(pdf.count("/Subtype /Image"), 1);
    QCOMPARE(pdf.count("/Type /Page "), 3);
}

void TestPdfExport::failuresReported_data()
{
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<qint64>("room");   // bytes the device takes; -1: not open

    QTest::newRow("no pages") << QList<int>{} << qint64(1 << 20);
    QTest::newRow("page beyond the last") << QList<int>{0, 3} << qint64(1 << 20);
    QTest::newRow("device not open") << QList<int>{0} << qint64(-1);
    QTest::newRow("device full at the start") << QList<int>{0} << qint64(0);
    QTest::newRow("device full halfway") << QList<int>{0, 1, 2} << qint64(4000);
}

void TestPdfExport::failuresReported()
{
    QFETCH(QList<int>, pages);
    QFETCH(qint64, room);
    TablePipeline pipeline = cards(cardCount);
    ReportRun report(sheets::cardSheetLayout(), &pipeline);
    report.layoutAll();
    FullDevice device(std::max<qint64>(room, 0));
    if (room >= 0)
        QVERIFY(device.open(QIODevice::WriteOnly));
    try {
        writePdf(report, pages, device);
        QFAIL("no failure reported");
    } catch (const Failure &failure) {
        QVERIFY(!failure.message().isEmpty());
    }
}

namespace {

sheets::Sponsor sponsor(const QString &name, const QString &cards, int share, QColor colour)
{
    sheets::Sponsor result;
    result.name = result.businessLine = name;
    result.cards = cards;
    result.share = share;
    result.logo = QImage(120, 30, QImage::Format_RGB32);
    result.logo.fill(colour);
    return result;
}

} // namespace

// With the sponsors' rotation on, each strip is one form, drawn on every
// card that carries it, and each logo one picture: printing 6000 cards
// stays as light as printing one strip.
void TestPdfExport::sponsorStripsShareFormsAndPictures()
{
    sheets::SponsorPlan plan;
    plan.sponsors = {sponsor(QStringLiteral("Bar"), QStringLiteral("1-5, 21-25"), 0, Qt::red),
                     sponsor(QStringLiteral("Ferramenta"), QString(), 2, Qt::green),
                     sponsor(QStringLiteral("Fiori"), QString(), 1, Qt::blue)};
    TablePipeline pipeline = cards(30);
    ReportRun report(sheets::cardSheetLayout(plan), &pipeline);
    report.layoutAll();
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    writePdf(report, allPages(report), buffer);
    const QByteArray pdf = buffer.data();
    // Three strips and the footer; three logos.
    QCOMPARE(pdf.count("/Subtype /Form"), 4);
    QCOMPARE(pdf.count("/Subtype /Image"), 3);
}

void TestPdfExport::textSurvivesThePrintFilters_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("cards") << "cards" << QStringList{"Pagina 1 di 3", "Stampato il", "Cartella", "Tombola", "27"};
    QTest::newRow("board") << "board" << QStringList{"TABELLONE", "Stampato il", "45", "90"};
    QTest::newRow("verbale") << "verbale" << QStringList{"VERBALE DI ESTRAZIONE", "Cinquina", "47", "Pagina 1 di 1"};
}

// A PDF printer's filters run our file through Ghostscript's PostScript
// writer and back to PDF, which keeps no ToUnicode map: the text must come
// back from the glyphs' names, and every face stay outlines (a face turned
// into bitmap glyphs comes back as Type 3).
void TestPdfExport::textSurvivesThePrintFilters()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, texts);

    TablePipeline pipeline = cards(cardCount);
    Layout board = sheets::boardSheetLayout();
    std::unique_ptr<ReportRun> report;
    std::shared_ptr<const sheets::VerbaleRows> rows;
    if (sheet == u"cards") {
        report = std::make_unique<ReportRun>(sheets::cardSheetLayout(), &pipeline);
    } else if (sheet == u"board") {
        report = sheets::boardSheetRuns(board)();
    } else {
        game::VerbaleData data;
        data.started = QDateTime(QDate(2026, 12, 12), QTime(21, 0));
        data.place = QStringLiteral("Oratorio San Rocco");
        data.numbers = {{47, data.started}, {5, data.started.addSecs(60)}};
        game::VerbaleData::AwardLine award;
        award.title = QStringLiteral("Cinquina");
        award.prize = game::Prize::Cinquina;
        award.extraction = 2;
        award.number = 5;
        award.winners = {{12, 1, 5, 2}};
        data.awards = {award};
        rows = std::make_shared<const sheets::VerbaleRows>(data);
        report = sheets::verbaleSheetRuns(rows)();
    }
    report->layoutAll();
    const QString pdf = write(*report, allPages(*report));
    // Poppler reads our own file without a complaint (a form whose resources
    // list itself gave "Loop in Resources").
    const QString ours = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("/dev/null")});
    QVERIFY2(ours.trimmed().isEmpty(), qPrintable(ours));
    const QString postScript = m_folder.filePath(QStringLiteral("filtered.ps"));
    const QString again = m_folder.filePath(QStringLiteral("filtered.pdf"));
    int exitCode = -1;
    const QString toPostScript = run(QStringLiteral("gs"), {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                                           "-sDEVICE=ps2write", "-dLanguageLevel=2",
                                                           "-r300", "-o", postScript, pdf}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(toPostScript));
    const QString toPdf = run(QStringLiteral("gs"), {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                                    "-sDEVICE=pdfwrite", "-o", again, postScript}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(toPdf));

    const QString fonts = run(QStringLiteral("pdffonts"), {again});
    QVERIFY2(!fonts.contains(QStringLiteral("Type 3")), qPrintable(fonts));
    const QString text = run(QStringLiteral("pdftotext"), {again, QStringLiteral("-")});
    QVERIFY2(!text.contains(QStringLiteral("Bad bounding box")) && !text.contains(QStringLiteral("Syntax")),
             qPrintable(text));
    for (const QString &expected : texts)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
}

QTEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
