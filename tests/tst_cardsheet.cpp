/*
 * Checks the card sheet from layout through to painted pixels. Fixture card tables or a temporary
 * card store go through a Layout and a ReportRun into Pages. The tests then compare each page's
 * drawing commands by element name, box in millimetres, text, font and border. Some pages are
 * painted at 300 or 600 dpi and scanned for dark pixels. The sponsor plans, card-range parsing,
 * sponsor file loading, the large one-card-a-page sheet and the run factories built over a store
 * are checked as well.
 */
#include "base/cardcount.h"
#include "base/failure.h"
#include "base/fonts.h"
#include "report/lineplacement.h"
#include "report/painter.h"
#include "report/run.h"
#include "sheets/cardsheet.h"
#include "sheets/largecardsheet.h"
#include "sheets/sponsors.h"
#include "store/cardgenerator.h"
#include "store/cardstore.h"
#include "testpipeline.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace report;

// QtTest object whose private slots are the test functions, each run in declaration order by
// QTEST_MAIN, with every *_data slot feeding rows to the slot of the same name.
class TestCardSheet : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before any test function, so the application fonts are loaded
    // before any sheet is laid out or painted.
    void initTestCase() { base::fonts::loadApplicationFonts(); }
    void elementGeometry_data();
    void elementGeometry();
    void cellsFollowTheirFields();
    void cardsOnPages_data();
    void cardsOnPages();
    void footerOnEveryPage();
    void emptySelectionGivesBlankPage();
    void seriesLetter_data();
    void seriesLetter();
    void blankCellsKeepTheirBorder();
    void advertTextsFitTheirBoxes();
    void overflowNamesTheSponsorAsWritten();
    void bordersOnPaper();
    void logoIsPrinted();
    void runsFromTheStore_data();
    void runsFromTheStore();
    void cellNumbersWhereTheRulePutsThem_data();
    void cellNumbersWhereTheRulePutsThem();
    void sponsorStripsByCardNumber_data();
    void sponsorStripsByCardNumber();
    void sharesHoldOverAnyRun_data();
    void sharesHoldOverAnyRun();
    void badPlansRefused_data();
    void badPlansRefused();
    void cardRangesReadAndWritten();
    void sponsorFileBesideTheStore_data();
    void sponsorFileBesideTheStore();
    void largePrintOneCardAPage();
    void rangeFromTheStore();
};

namespace {

// Page margin in millimetres; every band-relative box in the data tables is shifted by it on both
// axes before comparison.
constexpr qreal margin = 3.810;
// Height in millimetres of one card band; band n starts at margin + n * bandHeight, so band 2
// starts at 3.810 + 111.126 = 114.936.
constexpr qreal bandHeight = 55.563;

// Lays out a fixture of cards cards with the given series letter and returns only the first page;
// with five bands a page, any count of 5 or more fills it.
Page firstPage(int cards, const QString &series = QStringLiteral("A"))
{
    TablePipeline pipeline = TablePipeline::cards(cards);
    Layout layout = sheets::cardSheetLayout();
    sheets::setSeriesLetter(layout, series);
    // The run keeps a pointer to pipeline, so both must live until layoutAll and page have
    // returned.
    ReportRun run(layout, &pipeline);
    run.layoutAll();
    return run.page(0);
}

// Returns the band-th command drawn for element on the page, in drawing order, or nullptr when the
// page has fewer.
const Command *single(const Page &page, const char *element, int band = 0)
{
    const QList<const Command *> found = page.find(QString::fromLatin1(element));
    return band < found.size() ? found.at(band) : nullptr;
}

// Equality within half a thousandth of a millimetre, enough to absorb rounding in the
// three-decimal values the tables use.
bool near(qreal a, qreal b)
{
    return qAbs(a - b) < 0.0005;
}

} // namespace

// One row per element of a card: its box relative to the band's top-left corner and its border
// width in points.
void TestCardSheet::elementGeometry_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QRectF>("box");   // band coordinates, mm
    QTest::addColumn<qreal>("borderPt");

    QTest::newRow("grid frame") << "ppShape1" << QRectF(3.704, 0.529, 148.167, 41.010) << 0.0;
    QTest::newRow("Campo1") << "ppDBText2" << QRectF(4.498, 1.524, 15.240, 12.446) << 1.0;
    QTest::newRow("Campo2 thinner") << "ppDBText1" << QRectF(20.638, 1.524, 15.240, 12.404) << 0.5;
    QTest::newRow("Campo14") << "ppDBText14" << QRectF(69.321, 15.081, 15.240, 12.446) << 1.0;
    QTest::newRow("Campo18") << "ppDBText18" << QRectF(134.938, 15.081, 15.240, 12.446) << 1.0;
    QTest::newRow("Campo24") << "ppDBText24" << QRectF(85.725, 28.310, 15.240, 12.404) << 1.0;
    QTest::newRow("Campo27") << "ppDBText27" << QRectF(134.938, 28.310, 15.240, 12.404) << 1.0;
    QTest::newRow("strip frame") << "ppShape2" << QRectF(3.704, 41.804, 148.167, 12.171) << 0.0;
    QTest::newRow("logo") << "ppImage1" << QRectF(5.292, 42.863, 39.688, 9.790) << 0.0;
    QTest::newRow("number box") << "ppShape4" << QRectF(124.884, 42.863, 24.871, 10.054) << 0.0;
    QTest::newRow("card number") << "ppDBText28" << QRectF(126.471, 47.890, 11.113, 3.895) << 0.0;
    QTest::newRow("business line") << "ppMemo1" << QRectF(56.621, 43.392, 54.504, 4.763) << 0.0;
}

// Checks that every one of the five bands on a full first page draws the element at its
// band-relative box, moved down by one band height per band.
void TestCardSheet::elementGeometry()
{
    QFETCH(QString, element);
    QFETCH(QRectF, box);
    QFETCH(qreal, borderPt);

    // Six cards fill page 1 with five bands and push the sixth to page 2, so exactly five commands
    // per element are expected here.
    const Page page = firstPage(6);
    const QList<const Command *> commands = page.find(element);
    QCOMPARE(commands.size(), 5);
    for (int band = 0; band < 5; ++band) {
        // For band 1 of Campo1, the top becomes 1.524 + 3.810 + 55.563 = 60.897 mm and the left
        // 4.498 + 3.810 = 8.308 mm.
        const QRectF expected = box.translated(margin, margin + band * bandHeight);
        const QRectF actual = commands.at(band)->box;
        QVERIFY2(near(actual.left(), expected.left()) && near(actual.top(), expected.top())
                     && near(actual.width(), expected.width())
                     && near(actual.height(), expected.height()),
                 qPrintable(QStringLiteral("band %1").arg(band)));
        // Exact comparison is used, since border widths are whole or half points and need no
        // tolerance.
        QCOMPARE(commands.at(band)->borderPt, borderPt);
    }
}

void TestCardSheet::cellsFollowTheirFields()
{
    // The first 37 commands on the page are the first card's: the frame, 26 cells and 10 strip
    // elements, with cell 27 coming after the strip.
    const Page page = firstPage(6);
    // Drawing order: grid frame, cells 1 to 26, strip, logo, number box,
    // "Cartella", card number, business line, web link, cell 27, series, contact.
    QStringList order;
    for (int i = 0; i < 37; ++i)
        order.append(page.commands.at(i).element);
    QStringList expected{QStringLiteral("ppShape1")};
    for (int campo = 1; campo <= 26; ++campo)
        expected.append(sheets::cardCellElement(campo));
    expected << "ppShape2" << "ppImage1" << "ppShape4" << "ppLabel1" << "ppDBText28" << "ppMemo1"
             << "ppLabel2" << "ppDBText27" << "ppLabel93" << "ppLabel97";
    QCOMPARE(order, expected);

    // All 27 cells run in three rows of nine, so campo 14 gives row 1, column 4.
    for (int campo = 1; campo <= 27; ++campo) {
        const int row = (campo - 1) / 9;
        const int column = (campo - 1) % 9;
        const QList<const Command *> cells = page.find(sheets::cardCellElement(campo));
        // The fixture's values read as the card number, a dot and the field number, so band 0
        // shows card 1's values and band 2 shows card 3's.
        QCOMPARE(cells.first()->text(), QStringLiteral("1.%1").arg(campo));
        QCOMPARE(cells.at(2)->text(), QStringLiteral("3.%1").arg(campo));
        // Rows run top to bottom, columns left to right.
        const qreal top = cells.first()->box.top() - margin;
        // Top edges of the three rows in band coordinates, taken from the geometry table; row is
        // 0, 1 or 2.
        QVERIFY(near(top, QList<qreal>{1.524, 15.081, 28.310}.at(row)));
        // Only a lower bound on the left edge: for column 4 it is 3.81 + 4.4 + 64.4 - 0.1 = 72.51
        // mm, and Campo14 sits at 73.131 mm.
        QVERIFY(cells.first()->box.left() > margin + 4.4 + 16.1 * column - 0.1);
    }
}

// Card counts and the pages they need at five cards a page, rounding up: 11 cards give 3 pages,
// the last holding one.
void TestCardSheet::cardsOnPages_data()
{
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("pages");

    QTest::newRow("1") << 1 << 1;
    QTest::newRow("5") << 5 << 1;
    QTest::newRow("6") << 6 << 2;
    QTest::newRow("11") << 11 << 3;
    QTest::newRow("6000") << 6000 << 1200;
}

// Checks the page count, then the first, middle and last page for card numbers and band positions;
// with one page, all three indexes are 0.
void TestCardSheet::cardsOnPages()
{
    QFETCH(int, cards);
    QFETCH(int, pages);

    TablePipeline pipeline = TablePipeline::cards(cards);
    ReportRun run(sheets::cardSheetLayout(), &pipeline);
    run.layoutAll();
    QCOMPARE(run.pageCount(), pages);

    // Top of each band's card on the page: the margin plus slot times the band height, for example
    // 3.810 + 4 * 55.563 = 226.062.
    const QList<qreal> cardTops{3.810, 59.373, 114.936, 170.499, 226.062};
    for (int index : {0, pages / 2, pages - 1}) {
        const Page page = run.page(index);
        const QList<const Command *> numbers = page.find(QStringLiteral("ppDBText28"));
        // Pages before the last hold five cards and the last holds the rest; for 6000 cards the
        // last page holds 6000 - 5 * 1199 = 5.
        const int expectedCards = index + 1 < pages ? 5 : cards - 5 * (pages - 1);
        QCOMPARE(numbers.size(), expectedCards);
        for (int slot = 0; slot < numbers.size(); ++slot) {
            // Numbering runs on across pages: slot 2 of page 3 (index 2) shows 2 * 5 + 2 + 1 = 13.
            QCOMPARE(numbers.at(slot)->text(), QString::number(index * 5 + slot + 1));
            const Command *frame = page.find(QStringLiteral("ppShape1")).at(slot);
            // The grid frame's own top is 0.529 mm below its band's top, so that is taken off
            // before comparing with the band tops.
            QVERIFY(near(frame->box.top() - 0.529, cardTops.at(slot)));
        }
    }
}

// Gives the run a fixed print time and an Italian locale so the footer's date text and page count
// are predictable on each of three pages.
void TestCardSheet::footerOnEveryPage()
{
    TablePipeline pipeline = TablePipeline::cards(12);
    const QDateTime printed(QDate(2026, 12, 11), QTime(21, 30, 5));
    ReportRun run(sheets::cardSheetLayout(), &pipeline, printed,
                  QLocale(QLocale::Italian, QLocale::Italy));
    run.layoutAll();
    QCOMPARE(run.pageCount(), 3);
    for (int index = 0; index < 3; ++index) {
        const Page page = run.page(index);
        const Command *label = single(page, "ppLabel83");
        const Command *dateTime = single(page, "ppSystemVariable2");
        const Command *pageSet = single(page, "ppSystemVariable3");
        QCOMPARE(label->text(), QStringLiteral("Stampato il "));
        // The locale gives day/month/two-digit-year order with a 24-hour time.
        QCOMPARE(dateTime->text(), QStringLiteral("11/12/26 21:30:05"));
        QCOMPARE(pageSet->text(), QStringLiteral("Pagina %1 di 3").arg(index + 1));
        // Footer band from 284.459 mm; each text starts at its own left edge.
        QVERIFY(near(label->box.top(), 284.459 + 1.852));
        QVERIFY(near(label->box.left(), margin + 4.233));
        QVERIFY(near(dateTime->box.left(), margin + 25.135));
        QVERIFY(near(pageSet->box.left(), margin + 130.704));
        QCOMPARE(label->font->color, QColor(51, 51, 51));
        QVERIFY(label->font->italic);
    }
}

void TestCardSheet::emptySelectionGivesBlankPage()
{
    // With no cards the run still makes one page: no card frame on it, but the footer counts it as
    // page 1 of 1.
    TablePipeline pipeline = TablePipeline::cards(0);
    ReportRun run(sheets::cardSheetLayout(), &pipeline);
    run.layoutAll();
    QCOMPARE(run.pageCount(), 1);
    const Page page = run.page(0);
    QVERIFY(page.find(QStringLiteral("ppShape1")).isEmpty());
    QCOMPARE(single(page, "ppSystemVariable3")->text(), QStringLiteral("Pagina 1 di 1"));
}

// Series values are one letter, a longer word, and a null string.
void TestCardSheet::seriesLetter_data()
{
    QTest::addColumn<QString>("series");
    QTest::newRow("letter") << QStringLiteral("A");
    QTest::newRow("several") << QStringLiteral("SERIE-B");
    QTest::newRow("empty") << QString();
}

// The series label is checked in every band for its text, its horizontal centre, one unwrapped
// line, and a width never negative, even when empty.
void TestCardSheet::seriesLetter()
{
    QFETCH(QString, series);
    const Page page = firstPage(5, series);
    const QList<const Command *> letters = page.find(QStringLiteral("ppLabel93"));
    QCOMPARE(letters.size(), 5);
    for (int band = 0; band < 5; ++band) {
        QCOMPARE(letters.at(band)->text(), series);
        // Centred on 143.935 mm of the band and widening to both sides, never wrapped.
        QVERIFY(qAbs(letters.at(band)->box.center().x() - (margin + 143.935)) < 0.001);
        QCOMPARE(letters.at(band)->lines.size(), 1);
        QVERIFY(letters.at(band)->box.width() >= 0);
    }
    // Text longer than one character must spill past 7.959 mm rather than wrap or be clipped.
    if (series.size() > 1)
        QVERIFY(letters.first()->box.width() > 7.959);
}

// Blanking one field of the single card must still draw the cell's 1 pt border, with empty text.
void TestCardSheet::blankCellsKeepTheirBorder()
{
    TablePipeline pipeline = TablePipeline::cards(1);
    // fieldIndex looks up the column of Campo5 so that card 0's value can be replaced.
    pipeline.setValue(0, pipeline.fieldIndex(QStringLiteral("Campo5")), QString());
    ReportRun run(sheets::cardSheetLayout(), &pipeline);
    run.layoutAll();
    const Page page = run.page(0);
    const Command *cell = single(page, "ppDBText5");
    QCOMPARE(cell->text(), QString());
    QCOMPARE(cell->borderPt, 1.0);
}

void TestCardSheet::advertTextsFitTheirBoxes()
{
    // Without sponsors the strip is ours: "Tombola" over the date of
    // printing, and no business that does not exist.
    const Page page = firstPage(1);
    QCOMPARE(single(page, "ppMemo1")->lines, QStringList{QStringLiteral("Tombola")});
    const Command *contact = single(page, "ppLabel97");
    const Command *link = single(page, "ppLabel2");
    // The contact label carries the current date in day/month/year form, so the comparison reads
    // the clock at test time.
    QCOMPARE(contact->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(link->text(), QString());
    QVERIFY(contact->box.width() <= 25.135);
    QVERIFY(link->font->underline);
    // The "Cartella" label is centred at margin + 132.292 mm within the number box.
    QVERIFY(near(single(page, "ppLabel1")->box.center().x(), margin + 132.292));
}

// A sponsor's name is the organiser's text: what looks like a placeholder
// in it stays, and the widths after it are not put into it.
void TestCardSheet::overflowNamesTheSponsorAsWritten()
{
    // Only name and business line are set; the business line is long enough that exactly one
    // message is expected.
    sheets::Sponsor sponsor;
    sponsor.name = QStringLiteral("Bar %3 e %4");
    sponsor.businessLine = QStringLiteral("Panificio e pasticceria artigianale dal 1950 in piazza");
    const QStringList messages = sheets::overflowingLines(sponsor);
    QCOMPARE(messages.size(), 1);
    // The message must quote the name as written, including its %3 and %4, and give the two widths
    // in millimetres with one decimal each.
    static const QRegularExpression said(QStringLiteral("^La prima riga di \"Bar %3 e %4\" è larga \\d+\\.\\d mm "
                                                        "e il suo spazio \\d+\\.\\d mm$"));
    QVERIFY2(said.match(messages.first()).hasMatch(), qPrintable(messages.first()));
}

namespace {

// Page 1 at 300 dots per inch with one card.
QImage render300()
{
    // One card is enough, since the checks below only look at the first band.
    TablePipeline pipeline = TablePipeline::cards(1);
    ReportRun run(sheets::cardSheetLayout(), &pipeline);
    run.layoutAll();
    // 2480 x 3508 pixels is an A4 page at 300 dpi: 210 mm * 11.811 dots/mm is about 2480.
    QImage image(2480, 3508, QImage::Format_RGB32);
    // 11811 dots per metre is 300 dpi; the painter may use it to map millimetres to pixels.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The QPainter is opened on the same image that PagePainter is given.
    PagePainter(&image).paint(painter, run.page(0));
    return image;
}

// Dark pixels met going down from y0 to y1 at x (in mm), counted in a run from the first.
int darkRun(const QImage &image, qreal xMm, qreal fromMm, qreal toMm)
{
    // 300 dots per inch over 25.4 mm per inch is about 11.811 dots per millimetre.
    const qreal dotsPerMm = 300 / 25.4;
    const int x = qRound(xMm * dotsPerMm);
    int run = 0;
    bool started = false;
    // Scans one pixel column downwards; it returns 0 when nothing dark is met and ends at the
    // first light pixel after the first dark one.
    for (int y = qRound(fromMm * dotsPerMm); y < qRound(toMm * dotsPerMm); ++y) {
        // A pixel counts as ink below grey level 128.
        const bool dark = qGray(image.pixel(x, y)) < 128;
        if (dark) {
            started = true;
            ++run;
        } else if (started) {
            break;
        }
    }
    return run;
}

} // namespace

void TestCardSheet::bordersOnPaper()
{
    // Scans the top borders of Campo1 to Campo3 on a painted page, checking that the 1 pt and 0.5
    // pt borders paint their expected number of dots.
    const QImage image = render300();
    // The top border of a cell lies inside its box: scan from 0.5 mm above the
    // top edge, left of any digit. 1 pt is 4.2 dots at 300 dpi, 0.5 pt 2.1.
    const qreal top = margin + 1.524;
    // Each scan runs 1 mm to the right of the cell's left edge, from 0.5 mm above its top to 2 mm
    // below, crossing only the top border.
    const int campo1 = darkRun(image, margin + 4.498 + 1.0, top - 0.5, top + 2);
    const int campo2 = darkRun(image, margin + 20.638 + 1.0, top - 0.5, top + 2);
    const int campo3 = darkRun(image, margin + 36.777 + 1.0, top - 0.5, top + 2);
    // 1 pt is about 4.2 dots, so 4 or 5 dots are allowed; Campo2's 0.5 pt (2.1 dots) allows 2 or
    // 3.
    QVERIFY2(campo1 >= 4 && campo1 <= 5, qPrintable(QString::number(campo1)));
    QVERIFY2(campo3 >= 4 && campo3 <= 5, qPrintable(QString::number(campo3)));
    QVERIFY2(campo2 >= 2 && campo2 <= 3, qPrintable(QString::number(campo2)));
    const qreal dotsPerMm = 300 / 25.4;
    // Two dots above Campo1's top edge must be pure white, showing that no border ink lies outside
    // the box.
    QCOMPARE(qGray(image.pixel(qRound((margin + 6) * dotsPerMm), qRound(top * dotsPerMm) - 2)), 255);
    // The grid frame is a 1/96-inch outline (3 dots) inside its box.
    QCOMPARE(darkRun(image, margin + 80, margin + 0.3, margin + 1.2), 3);
}

void TestCardSheet::logoIsPrinted()
{
    // Checks that the logo's box on the painted page is not left blank.
    const QImage image = render300();
    const qreal dotsPerMm = 300 / 25.4;
    // The logo box from the geometry table, converted from band millimetres to page pixels.
    const QRect logo(qRound((margin + 5.292) * dotsPerMm), qRound((margin + 42.863) * dotsPerMm),
                     qRound(39.688 * dotsPerMm), qRound(9.790 * dotsPerMm));
    int dark = 0;
    // Samples every third pixel both ways, which is about 1/9 of the box, and needs more than 50
    // dark samples.
    for (int y = logo.top(); y <= logo.bottom(); y += 3) {
        for (int x = logo.left(); x <= logo.right(); x += 3)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    QVERIFY2(dark > 50, "the logo left its box white");
}

void TestCardSheet::runsFromTheStore_data()
{
    // stored cards written to the store, count of cards asked for, and how many must come out;
    // asking for more than are stored prints only what is there.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("printed");

    QTest::newRow("fewer asked than stored") << 12 << 7 << 7;
    QTest::newRow("more asked than stored") << 12 << base::maxCardCount << 12;
    QTest::newRow("one") << 12 << 1 << 1;
}

// The recipe the main window and numerella-tool share: the cards with ID 1
// to the count, from a real store file, each with the series letter; every
// run it makes walks the same selection with the letter it had when made.
void TestCardSheet::runsFromTheStore()
{
    QFETCH(int, stored);
    QFETCH(int, count);
    QFETCH(int, printed);

    // The store file lives in a temporary directory that is removed when folder goes out of scope
    // at the end of the test.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Data.prm"));
    // generateCards makes stored cards (the 3 is passed as given); false is the third argument to
    // writeCardStore.
    QVERIFY(store::writeCardStore(path, store::generateCards(stored, 3), false));
    store::Connection connection;
    connection.setConnectionString(QStringLiteral("Data Source=%1;").arg(path));
    store::QueryDataSet selection(&connection);
    // The selection starts with a query for one card; cardSheetRuns must replace it with the query
    // for count.
    selection.setCommandText(store::selectionQuery(1));
    store::DataSource source(&selection);
    store::DBPipeline pipeline(&source);
    Layout layout = sheets::cardSheetLayout();

    // cardSheetRuns sets the query, opens the selection and stamps the series letter into the
    // layout before returning a factory of runs.
    const RunFactory makeRun = sheets::cardSheetRuns(layout, pipeline, count, QStringLiteral("Q"));
    QCOMPARE(selection.commandText(), store::selectionQuery(count));
    QVERIFY(selection.isActive());
    QCOMPARE(sheets::seriesLetter(layout), QStringLiteral("Q"));

    // Changing the layout's letter after the factory is made must not reach the runs it makes,
    // which the Q checks below confirm.
    sheets::setSeriesLetter(layout, QStringLiteral("later"));
    // Two runs from one factory must each give the same full selection, so a second run does not
    // start where the first stopped.
    for (int made = 0; made < 2; ++made) {
        const std::unique_ptr<ReportRun> run = makeRun();
        run->layoutAll();
        // Pages are counted by rounding up at five a page: 7 cards give (7 + 4) / 5 = 2.
        QCOMPARE(run->pageCount(), (printed + 4) / 5);
        QStringList numbers;
        for (int index = 0; index < run->pageCount(); ++index) {
            const Page page = run->page(index);
            for (const Command *command : page.find(QStringLiteral("ppDBText28")))
                numbers.append(command->text());
            for (const Command *command : page.find(QStringLiteral("ppLabel93")))
                QCOMPARE(command->text(), QStringLiteral("Q"));
        }
        QCOMPARE(numbers.size(), printed);
        QCOMPARE(numbers.first(), QStringLiteral("1"));
        QCOMPARE(numbers.last(), QString::number(printed));
    }
}

namespace {

// A logo of one colour, so a test can tell whose strip it sees.
QImage logo(QColor colour)
{
    // A 200 x 50 image filled with one colour, so any pixel read from it gives that colour back.
    QImage image(200, 50, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Builds a sponsor whose business line repeats its name, so tests can find the sponsor by the
// strip's text.
sheets::Sponsor sponsor(const QString &name, const QString &cards, int share, QColor colour)
{
    sheets::Sponsor result;
    result.name = name;
    result.businessLine = name;
    result.contactLine = QStringLiteral("Tel. 0123");
    result.cards = cards;
    result.share = share;
    result.logo = logo(colour);
    return result;
}

// Bar: cards 1-5 and 21-25; Ferramenta and Fiori share the rest, two to one.
sheets::SponsorPlan threeSponsors()
{
    // Bar's fixed ranges cover cards 1-5 and 21-25; the other two have no ranges and shares of 2
    // and 1 for the remaining cards.
    sheets::SponsorPlan plan;
    plan.sponsors = {sponsor(QStringLiteral("Bar"), QStringLiteral("1-5, 21-25"), 0, Qt::red),
                     sponsor(QStringLiteral("Ferramenta"), QString(), 2, Qt::green),
                     sponsor(QStringLiteral("Fiori"), QString(), 1, Qt::blue)};
    return plan;
}

// Bar alone, on its ranges: the other cards carry our neutral strip.
sheets::SponsorPlan rangesOnly()
{
    // Cards outside Bar's ranges have no sponsor with a share, so they get the neutral strip.
    sheets::SponsorPlan plan;
    plan.sponsors = {sponsor(QStringLiteral("Bar"), QStringLiteral("1-5, 21-25"), 0, Qt::red)};
    return plan;
}

} // namespace

// Cells chosen for the top-left corner, a 0.5 pt border, the middle of the grid, and a cell drawn
// after the strip.
void TestCardSheet::cellNumbersWhereTheRulePutsThem_data()
{
    QTest::addColumn<int>("campo");
    QTest::newRow("Campo1, top left") << 1;
    QTest::newRow("Campo2, thinner border") << 2;
    QTest::newRow("Campo14, middle") << 14;
    QTest::newRow("Campo27, drawn after the strip") << 27;
}

// Where the painter's ink lands in a cell on a painted page: the box the
// line-placement rule gives the digits, within a fifth of a millimetre. A
// painter that placed its baseline or centre by a rule of its own (a fault
// once moved the preview's digits 3.8 mm) fails here.
void TestCardSheet::cellNumbersWhereTheRulePutsThem()
{
    QFETCH(int, campo);
    // The chosen cell is given "88", which has wide digits with ink near both sides of the number.
    TablePipeline pipeline = TablePipeline::cards(1);
    pipeline.setValue(0, pipeline.fieldIndex(QStringLiteral("Campo%1").arg(campo)), QStringLiteral("88"));
    ReportRun run(sheets::cardSheetLayout(), &pipeline);
    run.layoutAll();
    const Page page = run.page(0);
    const Command *cell = page.find(sheets::cardCellElement(campo)).first();

    // 600 dpi, about 23.62 dots a millimetre, so each pixel is about 0.042 mm.
    const qreal dotsPerMm = 600 / 25.4;
    // The image is the size of the page's paper at that resolution.
    QImage image(qRound(page.paperMm.width() * dotsPerMm), qRound(page.paperMm.height() * dotsPerMm),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PagePainter(&image).paint(painter, page);
    }

    // Ink inside the cell, its border left out.
    const QRectF inside = cell->box.adjusted(0.6, 0.6, -0.6, -0.6);
    QRectF ink;
    // Each dark pixel adds its own square in millimetres to ink, which ends as the bounding box of
    // all ink in the cell.
    for (int y = qCeil(inside.top() * dotsPerMm); y < inside.bottom() * dotsPerMm; ++y) {
        for (int x = qCeil(inside.left() * dotsPerMm); x < inside.right() * dotsPerMm; ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRectF(x / dotsPerMm, y / dotsPerMm, 1 / dotsPerMm, 1 / dotsPerMm);
        }
    }
    QVERIFY(!ink.isEmpty());

    TextShaper shaper;
    const FontStyle &font = *cell->font;
    // The box given to the placement rule: the cell with its top moved down by the border width,
    // as borderWidthMm gives it for this resolution's pixel size.
    const QRectF textBox = cell->box.adjusted(0, borderWidthMm(cell->borderPt, 1 / dotsPerMm), 0, 0);
    // placeLine is given the cell's alignment, the font's face and the shaped "88", and returns
    // the box its ink should occupy.
    const PlacedLine placed = placeLine(textBox, cell->align, shaper.face(font),
                                        shaper.shape(font, QStringLiteral("88")), 0, 0, 0.05);
    // 0.2 mm is about 4.7 dots at 600 dpi on each of the four edges.
    const qreal tolerance = 0.2;
    QVERIFY2(qAbs(ink.left() - placed.inkMm.left()) < tolerance
                 && qAbs(ink.right() - placed.inkMm.right()) < tolerance
                 && qAbs(ink.top() - placed.inkMm.top()) < tolerance
                 && qAbs(ink.bottom() - placed.inkMm.bottom()) < tolerance,
             qPrintable(QStringLiteral("ink %1,%2-%3,%4 where the rule puts %5,%6-%7,%8")
                            .arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom())
                            .arg(placed.inkMm.left()).arg(placed.inkMm.top())
                            .arg(placed.inkMm.right()).arg(placed.inkMm.bottom())));
    // And the digits are centred in their cell, as the sheet wants them.
    QVERIFY(qAbs(ink.center().x() - cell->box.center().x()) < 0.5);
}

void TestCardSheet::sponsorStripsByCardNumber_data()
{
    // Each row gives a card number, the business text expected on its strip, and the logo colour,
    // or an invalid colour for the neutral logo.
    QTest::addColumn<bool>("shares");   // the three sponsors, or Bar's ranges alone
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("business");
    QTest::addColumn<QColor>("logoColour");

    const QString neutral = QStringLiteral("Tombola");
    QTest::newRow("first card of a range") << true << 1 << "Bar" << QColor(Qt::red);
    QTest::newRow("last card of the second range") << true << 25 << "Bar" << QColor(Qt::red);
    // The shares' cycle is Ferramenta, Fiori, Ferramenta, by card number.
    QTest::newRow("share, first of the cycle") << true << 6 << "Ferramenta" << QColor(Qt::green);
    QTest::newRow("share, second of the cycle") << true << 8 << "Fiori" << QColor(Qt::blue);
    // Cards 21-25 are Bar's, so the share cycle goes on at 26, which lands on Fiori.
    QTest::newRow("share, after the second range") << true << 26 << "Fiori" << QColor(Qt::blue);
    QTest::newRow("no share: neutral strip") << false << 6 << neutral << QColor();
    QTest::newRow("no share: range") << false << 22 << "Bar" << QColor(Qt::red);
}

void TestCardSheet::sponsorStripsByCardNumber()
{
    QFETCH(bool, shares);
    QFETCH(int, card);
    QFETCH(QString, business);
    QFETCH(QColor, logoColour);

    // Thirty cards make six full pages; the page is (card - 1) / 5 and the slot (card - 1) % 5, so
    // card 26 is page index 5, slot 0.
    TablePipeline pipeline = TablePipeline::cards(30);
    // The sponsor plan is given when the layout is built here, while largePrintOneCardAPage sets
    // it afterwards with setSponsorStrips.
    Layout layout = sheets::cardSheetLayout(shares ? threeSponsors() : rangesOnly());
    sheets::setSeriesLetter(layout, QStringLiteral("C"));
    ReportRun run(layout, &pipeline);
    run.layoutAll();
    const Page page = run.page((card - 1) / 5);
    const int slot = (card - 1) % 5;
    QCOMPARE(page.find(QStringLiteral("ppDBText28")).at(slot)->text(), QString::number(card));
    QCOMPARE(page.find(QStringLiteral("ppMemo1")).at(slot)->text(), business);
    QCOMPARE(page.find(QStringLiteral("ppLabel93")).at(slot)->text(), QStringLiteral("C"));
    const QImage *picture = page.find(QStringLiteral("ppImage1")).at(slot)->picture;
    // A sponsor's logo is checked by one pixel's colour; the neutral strip must use the
    // tombola.png resource image.
    if (logoColour.isValid())
        QCOMPARE(QColor(picture->pixel(10, 10)), logoColour);
    else
        QVERIFY(*picture == QImage(QStringLiteral(":/sheets/tombola.png")));
}

void TestCardSheet::sharesHoldOverAnyRun_data()
{
    // Shares of each sponsor, a run of card numbers from first to last inclusive, and how many
    // cards each sponsor must get.
    QTest::addColumn<QList<int>>("shares");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<int>>("counts");

    QTest::newRow("halves over ten") << QList<int>{1, 1} << 1 << 10 << QList<int>{5, 5};
    QTest::newRow("two to one over 300") << QList<int>{2, 1} << 1 << 300 << QList<int>{200, 100};
    QTest::newRow("percentages over 600") << QList<int>{50, 30, 20} << 1 << 600
                                          << QList<int>{300, 180, 120};
    // Eight cards, 5 to 12, split three to one give 6 and 2 even though the run does not start at
    // card 1.
    QTest::newRow("three to one, a short run from the middle") << QList<int>{3, 1} << 5 << 12
                                                               << QList<int>{6, 2};
}

// A sponsor paid for a share of the cards gets that share of any run.
void TestCardSheet::sharesHoldOverAnyRun()
{
    QFETCH(QList<int>, shares);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<int>, counts);

    sheets::SponsorPlan plan;
    // All sponsors are made without ranges, so every card in the run is shared out by share.
    for (qsizetype i = 0; i < shares.size(); ++i)
        plan.sponsors.append(sponsor(QStringLiteral("S%1").arg(i), QString(), shares.at(i), Qt::black));
    // check is called before sponsorCounts; it throws Failure on a bad plan, as badPlansRefused
    // shows.
    plan.check();
    QList<int> cards;
    for (int card = first; card <= last; ++card)
        cards.append(card);
    // The report holds one entry per sponsor, in plan order, with its name and card count.
    const QList<sheets::SponsorCount> report = sheets::sponsorCounts(plan, cards);
    QCOMPARE(report.size(), shares.size());
    for (qsizetype i = 0; i < shares.size(); ++i) {
        QCOMPARE(report.at(i).name, QStringLiteral("S%1").arg(i));
        QCOMPARE(report.at(i).count, counts.at(i));
    }
}

void TestCardSheet::badPlansRefused_data()
{
    QTest::addColumn<QString>("firstCards");
    QTest::addColumn<QString>("secondCards");
    QTest::addColumn<int>("share");
    QTest::addColumn<QString>("message");

    // Each row gives ranges for sponsors A and B, B's share, and the start of the message check
    // must throw.
    QTest::newRow("a card given twice") << "1-100" << "90-120" << 0
                                        << "La cartella 90 è data sia a \"A\" sia a \"B\"";
    QTest::newRow("a card twice to one sponsor") << "1-10, 5" << "" << 0
                                                 << "La cartella 5 è data due volte a \"A\"";
    QTest::newRow("not a range") << "1-10, dieci" << "" << 0
                                 << "\"dieci\" non è un intervallo di cartelle";
    QTest::newRow("reversed range") << "20-10" << "" << 0 << "\"20-10\" non è un intervallo di cartelle";
    QTest::newRow("card zero") << "0-5" << "" << 0 << "\"0-5\" non è un intervallo di cartelle";
    QTest::newRow("negative share") << "" << "" << -1 << "La quota di \"B\" non può essere negativa";
}

void TestCardSheet::badPlansRefused()
{
    QFETCH(QString, firstCards);
    QFETCH(QString, secondCards);
    QFETCH(int, share);
    QFETCH(QString, message);

    sheets::SponsorPlan plan;
    plan.sponsors = {sponsor(QStringLiteral("A"), firstCards, 0, Qt::red),
                     sponsor(QStringLiteral("B"), secondCards, share, Qt::blue)};
    try {
        plan.check();
        // QFAIL ends the test at once if check returns without throwing.
        QFAIL("the plan was taken");
    } catch (const Failure &failure) {
        // Only the start of the message is compared, so any detail after it is not fixed by the
        // test.
        QVERIFY2(failure.message().startsWith(message), qPrintable(failure.message()));
    }
}

void TestCardSheet::cardRangesReadAndWritten()
{
    // Spaces around numbers, commas and dashes are ignored, and a single number becomes a range of
    // one card.
    const QList<sheets::CardRange> ranges = sheets::parseCardRanges(QStringLiteral(" 1-3 ,5, 7 - 8"));
    QCOMPARE(ranges, (QList<sheets::CardRange>{{1, 3}, {5, 5}, {7, 8}}));
    // Runs of consecutive numbers are joined into "a-b"; an empty list gives an empty string.
    QCOMPARE(sheets::cardRangesText({1, 2, 3, 5, 7, 8}), QStringLiteral("1-3, 5, 7-8"));
    QCOMPARE(sheets::cardRangesText({}), QString());
}

void TestCardSheet::sponsorFileBesideTheStore_data()
{
    // Each row gives the sponsor file's content, or a marker standing for a pipe or a folder at
    // its path, and the start of the expected error.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("failure");   // the start of the message, or empty

    // Three sponsors whose logos are a PNG, a JPEG and an SVG, all written into the temporary
    // folder below.
    const QByteArray three = R"({"sponsor":[
        {"nome":"Bar","logo":"bar.png","attivita":"Bar Centrale","cartelle":"1-5"},
        {"nome":"Ferramenta","logo":"ferramenta.jpg","attivita":"Ferramenta","quota":2},
        {"nome":"Fiori","logo":"fiori.svg","attivita":"Fiori","quota":1}]})";
    QTest::newRow("three logos of three kinds") << three << QString();
    QTest::newRow("no file: no sponsor") << QByteArray() << QString();
    QTest::newRow("damaged file") << QByteArray(R"({"sponsor":[{"nome":)") << "Il file degli sponsor";
    // Where the file should be: a pipe would hold the reader for good, a
    // folder is no file; each is refused by name.
    QTest::newRow("a pipe in its place") << QByteArray("<fifo>") << "Il file degli sponsor";
    QTest::newRow("a folder in its place") << QByteArray("<folder>") << "Il file degli sponsor";
    QTest::newRow("missing logo")
        << QByteArray(R"({"sponsor":[{"nome":"Bar","logo":"manca.png","attivita":"Bar"}]})")
        << "Impossibile leggere il logo";
    // A business line too long for its box in the strip must be refused while loading.
    QTest::newRow("a line wider than its box")
        << QByteArray(R"({"sponsor":[{"nome":"Bar","attivita":"Panificio e pasticceria artigianale dal 1968"}]})")
        << "Gli sponsor di";
}

// The event's sponsors are read from beside its store, logos of any kind
// cut down to what print needs; what cannot be printed is said, never
// printed wrong.
void TestCardSheet::sponsorFileBesideTheStore()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, failure);

    QTemporaryDir folder;
    const QString store = folder.filePath(QStringLiteral("Data.prm"));
    // 4000 x 1000 pixels is far beyond the logo box at print resolution, so loading must scale it
    // down.
    QImage big(4000, 1000, QImage::Format_RGB32);
    big.fill(Qt::red);
    QVERIFY(big.save(folder.filePath(QStringLiteral("bar.png"))));
    QVERIFY(big.save(folder.filePath(QStringLiteral("ferramenta.jpg"))));
    QFile svg(folder.filePath(QStringLiteral("fiori.svg")));
    QVERIFY(svg.open(QIODevice::WriteOnly));
    // A 40 x 10 SVG in solid blue; its 4:1 proportions decide its width when it is drawn into its
    // box.
    svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="10"><rect width="40" height="10" fill="blue"/></svg>)");
    svg.close();
    const QString sponsorFile = folder.filePath(QStringLiteral("sponsor.json"));
    // "<fifo>" and "<folder>" are markers, not content: a named pipe or a directory is put at the
    // file's path instead.
    if (json == "<fifo>") {
        QCOMPARE(::mkfifo(QFile::encodeName(sponsorFile).constData(), 0600), 0);
    } else if (json == "<folder>") {
        QVERIFY(QDir().mkdir(sponsorFile));
    } else if (!json.isEmpty()) {
        QFile file(sponsorFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    try {
        // loadSponsorPlan is given the store's path and looks for sponsor.json in the same folder.
        const sheets::SponsorPlan plan = sheets::loadSponsorPlan(store);
        QVERIFY2(failure.isEmpty(), "the file was taken");
        QCOMPARE(plan.sponsors.size(), json.isEmpty() ? 0 : 3);
        // 39.688 x 9.790 mm at 600 dots per inch: 937 x 231.
        for (const sheets::Sponsor &sponsor : plan.sponsors) {
            QVERIFY2(!sponsor.logo.isNull(), qPrintable(sponsor.name));
            // 938 and 232 allow one pixel of rounding over the 937 x 231 worked out for 600 dpi.
            QVERIFY(sponsor.logo.width() <= 938 && sponsor.logo.height() <= 232);
        }
        if (!plan.sponsors.isEmpty()) {
            // The SVG sponsor is third in the file, so at index 2; its 4:1 drawing fits the
            // 231-pixel height as 924 pixels wide.
            QCOMPARE(plan.sponsors.at(2).logo.width(), 924);   // a drawing, drawn for its box
            QCOMPARE(QColor(plan.sponsors.at(2).logo.pixel(10, 10)), QColor(Qt::blue));
        }
    } catch (const Failure &caught) {
        // A failure must be expected and start with the given text; loading that did not throw was
        // already checked against an empty failure.
        QVERIFY2(!failure.isEmpty() && caught.message().startsWith(failure), qPrintable(caught.message()));
        // Every failure names the folder except the missing-logo one, which is allowed to leave
        // the path out.
        QVERIFY(caught.message().contains(folder.path()) || failure == u"Impossibile leggere il logo");
    }
}

void TestCardSheet::largePrintOneCardAPage()
{
    TablePipeline pipeline = TablePipeline::cards(3);
    // Only the second card (row 1) gets "88" in all 27 cells, the widest case for the size check
    // below.
    for (int campo = 1; campo <= 27; ++campo)
        pipeline.setValue(1, pipeline.fieldIndex(QStringLiteral("Campo%1").arg(campo)), QStringLiteral("88"));
    Layout layout = sheets::largeCardSheetLayout();
    // The sponsors are set on a large layout that is already built, with the same plan the card
    // sheet tests use.
    sheets::setSponsorStrips(layout, threeSponsors());
    sheets::setSeriesLetter(layout, QStringLiteral("B"));
    ReportRun run(layout, &pipeline);
    run.layoutAll();
    QCOMPARE(run.pageCount(), 3);
    TextShaper shaper;
    for (int index = 0; index < 3; ++index) {
        const Page page = run.page(index);
        // Each page is A4 landscape, 297 x 210 mm, with one card on it.
        QCOMPARE(page.paperMm, QSizeF(297, 210));
        QCOMPARE(page.find(QStringLiteral("ppDBText28")).size(), 1);
        QCOMPARE(page.find(QStringLiteral("ppDBText28")).first()->text(), QString::number(index + 1));
        QCOMPARE(page.find(QStringLiteral("ppLabel93")).first()->text(), QStringLiteral("B"));
        QCOMPARE(page.find(QStringLiteral("ppSystemVariable3")).first()->text(),
                 QStringLiteral("Pagina %1 di 3").arg(index + 1));
        // Card 2 is in Bar's range, even set large.
        if (index == 1)
            QCOMPARE(page.find(QStringLiteral("ppMemo1")).first()->text(), QStringLiteral("Bar"));
        // Paper rectangle in millimetres from the top-left corner, used to check that nothing is
        // drawn off the page.
        const QRectF paper(QPointF(), page.paperMm);
        for (int campo = 1; campo <= 27; ++campo) {
            const Command *cell = page.find(sheets::cardCellElement(campo)).first();
            QVERIFY(paper.contains(cell->box));
            // Numbers twice the card sheet's cells' size at least, the widest
            // fitting inside its borders.
            QVERIFY(cell->font->pointSize >= 50);
            if (index == 1)
                QVERIFY(shaper.widthMm(*cell->font, cell->text()) < cell->box.width() - 1);
        }
        // Empty boxes are skipped, since such commands have no area to fall outside the paper.
        for (const Command &command : page.commands)
            QVERIFY2(command.box.isEmpty() || paper.contains(command.box), qPrintable(command.element));
    }
}

// A second batch of the evening: cards 7 to 12 from a real store, with
// their footers counting this run's two pages.
void TestCardSheet::rangeFromTheStore()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Data.prm"));
    QVERIFY(store::writeCardStore(path, store::generateCards(30, 3), false));
    store::Connection connection;
    // The store is opened by its file here, not by a connection string, and no query is set before
    // the factory is made.
    connection.setDatabaseFile(path);
    store::QueryDataSet selection(&connection);
    store::DataSource source(&selection);
    store::DBPipeline pipeline(&source);
    Layout layout = sheets::cardSheetLayout();
    // The factory is called at once; a CardRange of 7 to 12 picks six cards, which take two pages.
    const std::unique_ptr<ReportRun> run =
        sheets::cardSheetRuns(layout, pipeline, sheets::CardRange{7, 12}, QStringLiteral("B"))();
    run->layoutAll();
    QCOMPARE(run->pageCount(), 2);
    QStringList numbers;
    for (int index = 0; index < 2; ++index) {
        const Page page = run->page(index);
        for (const Command *command : page.find(QStringLiteral("ppDBText28")))
            numbers.append(command->text());
        // The footer counts this run's pages, not the card's position in the store.
        QCOMPARE(page.find(QStringLiteral("ppSystemVariable3")).first()->text(),
                 QStringLiteral("Pagina %1 di 2").arg(index + 1));
    }
    QCOMPARE(numbers, (QStringList{"7", "8", "9", "10", "11", "12"}));
}

// QTEST_MAIN supplies main(); the moc include below gives the Q_OBJECT class in this .cpp its
// generated code.
QTEST_MAIN(TestCardSheet)
#include "tst_cardsheet.moc"
