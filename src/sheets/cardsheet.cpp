/*
 * Builds the card sheet: a detail band per card holding 27 data cells, the strip beneath them and
 * a footer, plus one copy of that band per sponsor, chosen card by card through the card's ID.
 * runsOf ties it to the store in a fixed order: it reopens the data set on the new query, loads
 * the sponsor plan, writes strips and series letter into the layout, prepares the pipeline, and
 * only then copies the layout into the returned factory. Changes made to the layout after that
 * copy never reach the runs the factory makes.
 */
#include "sheets/cardsheet.h"

#include "report/run.h"
#include "sheets/elements.h"
#include "sheets/resources.h"
#include "store/cardstore.h"

#include <QDate>
#include <QtMath>
#include <QImage>
#include <QLocale>

#include <array>

namespace sheets {

using build::font;
using build::shape;
using build::text;
using report::BoxUm;
using report::Element;
using report::ElementKind;
using report::FontStyle;
using report::HAlign;

namespace {

// Geometry in thousandths of a millimetre, within the card's band.
constexpr std::array<int, 9> columnLeftUm = {4498, 20638, 36777, 52917, 69321,
                                             85725, 102129, 118534, 134938};
constexpr std::array<int, 3> rowTopUm = {1524, 15081, 28310};
constexpr int cellWidthUm = 15240;
// The cells are not all of one height: 12.446 or 12.404 mm, cell by cell.
constexpr int tall = 12446;
constexpr int low = 12404;
constexpr std::array<std::array<int, 9>, 3> cellHeightUm = {{
    {tall, low, low, tall, low, tall, tall, low, low},
    {low, tall, low, low, tall, low, low, tall, tall},
    {tall, low, tall, low, low, low, tall, tall, low},
}};

constexpr QColor windowText(0, 0, 0);
constexpr QColor darkGrey(51, 51, 51);

// The cell goes nine to a row, row-major. For example, campo 11 gives row 1, column 1: left 20638,
// top 15081, height cellHeightUm[1][1] = 12446 µm.
Element cell(int campo)
{
    const int row = (campo - 1) / 9;
    const int column = (campo - 1) % 9;
    Element element = text(cardCellElement(campo), ElementKind::DataText,
                           BoxUm{columnLeftUm[column], rowTopUm[row], cellWidthUm,
                                 cellHeightUm[row][column]},
                           font("Arial Black", 25, false, false, false, windowText));
    element.field = QStringLiteral("Campo%1").arg(campo);
    // The second cell of every card carries a thinner border than the rest.
    element.borderPt = campo == 2 ? 0.5 : 1.0;
    return element;
}

} // namespace

// For example, campo 5 gives "ppDBText5"; only 1 and 2 are exceptions.
QString cardCellElement(int campo)
{
    // Campo1 and Campo2 swapped their element names; the others follow their field.
    if (campo == 1)
        return QStringLiteral("ppDBText2");
    if (campo == 2)
        return QStringLiteral("ppDBText1");
    return QStringLiteral("ppDBText%1").arg(campo);
}

report::Layout cardSheetLayout()
{
    ensureResources();
    report::Layout layout;
    // 3.810 mm on all four sides.
    layout.marginLeftUm = layout.marginTopUm = layout.marginBottomUm = 3810;

    layout.header.heightUm = 0;   // ppHeaderBand1

    report::Band &detail = layout.detail;   // ppDetailBand1, one card
    detail.heightUm = 55563;
    QList<Element> &elements = detail.elements;

    // Encloses the grid: its box ends at 529 + 41010 = 41539 µm, below the lowest cell's bottom at
    // 28310 + 12446 = 40756.
    elements.append(shape("ppShape1", ElementKind::Rectangle, {3704, 529, 148167, 41010}, false));
    for (int campo = 1; campo <= 26; ++campo)
        elements.append(cell(campo));
    // The strip runs from 41804 to 53975 µm, inside the 55563 µm band; the logo, text and number
    // boxes appended after it fall within it.
    elements.append(shape("ppShape2", ElementKind::Rectangle, {3704, 41804, 148167, 12171}, true));

    Element logo;
    logo.name = QStringLiteral("ppImage1");
    logo.kind = ElementKind::Picture;
    logo.box = {5292, 42863, 39688, 9790};
    logo.picture = QImage(QStringLiteral(":/sheets/tombola.png"));
    // Organisers' logos come in any proportions and colours.
    logo.pictureMode = report::PictureMode::Fit;
    elements.append(logo);

    elements.append(shape("ppShape4", ElementKind::RoundRect, {124884, 42863, 24871, 10054}, true));

    Element cartella = text("ppLabel1", ElementKind::Label, {127614, 43921, 9356, 3429},
                            font("Tahoma", 8, false, false, false, windowText));
    cartella.text = QStringLiteral("Cartella");
    elements.append(cartella);

    Element cardNumber = text("ppDBText28", ElementKind::DataText, {126471, 47890, 11113, 3895},
                              font("Courier New", 10, true, false, false, windowText));
    cardNumber.field = QStringLiteral("ID");
    elements.append(cardNumber);

    Element business = text("ppMemo1", ElementKind::TextBlock, {56621, 43392, 54504, 4763},
                            font("Tahoma", 10, true));
    business.text = QString::fromUtf8(neutralBusinessLine);
    elements.append(business);

    Element webLink = text("ppLabel2", ElementKind::Label, {86482, 48948, 24680, 3429},
                           font("Tahoma", 8, true, false, true));

    elements.append(webLink);

    elements.append(cell(27));

    // The series letter box; setSeriesLetter and seriesLetter look it up by this name and expect
    // it to exist.
    elements.append(text("ppLabel93", ElementKind::Label, {139955, 44186, 7959, 7408},
                         font("Courier New", 18, true)));

    Element contact = text("ppLabel97", ElementKind::Label, {56621, 48948, 25135, 3440},
                           font("Tahoma", 8, true));
    // Today's date as day/month/four-digit year, fixed when the layout is built, unlike the
    // footer's PrintDateTime, which the run fills.
    contact.text = QLocale(QLocale::Italian, QLocale::Italy).toString(QDate::currentDate(), QStringLiteral("dd/MM/yyyy"));
    elements.append(contact);

    report::Band &footer = layout.footer;   // ppFooterBand1
    footer.heightUm = 8731;
    const FontStyle footerFont = font("Trebuchet MS", 10, false, true, false, darkGrey);

    Element printedOn = text("ppLabel83", ElementKind::Label, {4233, 1852, 19473, 4445},
                             footerFont, HAlign::Left);
    printedOn.text = QStringLiteral("Stampato il ");
    footer.elements.append(printedOn);

    Element dateTime = text("ppSystemVariable2", ElementKind::SystemValue,
                            {25135, 1852, 33401, 4445}, footerFont, HAlign::Left);
    dateTime.systemValue = report::SystemValueKind::PrintDateTime;
    footer.elements.append(dateTime);

    Element pageSet = text("ppSystemVariable3", ElementKind::SystemValue,
                           {130704, 1852, 20373, 4498}, footerFont, HAlign::Left);
    pageSet.systemValue = report::SystemValueKind::PageSetDescription;
    footer.elements.append(pageSet);

    return layout;
}

// Writes the detail band and every sponsor version, so the letter is the same whichever band a
// card prints from.
void setSeriesLetter(report::Layout &layout, const QString &series)
{
    layout.find(QStringLiteral("ppLabel93"))->text = series;
    for (report::Band &version : layout.detailVersions)
        version.find(QStringLiteral("ppLabel93"))->text = series;
}

// Read from the layout alone; setSeriesLetter keeps the versions equal to it.
QString seriesLetter(const report::Layout &layout)
{
    return layout.find(QStringLiteral("ppLabel93"))->text;
}

namespace {

// A logo at the resolution print needs in its box, 300 dots per inch: a
// printer's filters re-encode a picture wherever a page shows it, in time
// that grows with its dots, so a larger one only costs time.
QImage printedLogo(const QImage &logo, const report::BoxUm &box)
{
    // For the logo box of 39688 × 9790 µm this asks for 469 × 116 dots. A 2000 × 500 logo then
    // fits to 464 × 116 and is shrunk. One narrower than its fitted width is returned as it is and
    // never enlarged.
    constexpr qreal dotsPerUm = 300 / 25400.0;
    const QSize needed(qCeil(box.width * dotsPerUm), qCeil(box.height * dotsPerUm));
    const QSize fitted = logo.size().scaled(needed, Qt::KeepAspectRatio);
    if (logo.isNull() || fitted.width() >= logo.width())
        return logo;
    return logo.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

report::Layout cardSheetLayout(const SponsorPlan &plan)
{
    report::Layout layout = cardSheetLayout();
    setSponsorStrips(layout, plan);
    return layout;
}

// Clearing the versions and the chooser first means an empty plan leaves only the neutral detail
// band. Each version is a copy of layout.detail as it is at this call, so edits to detail made
// later do not reach the versions.
void setSponsorStrips(report::Layout &layout, const SponsorPlan &plan)
{
    layout.detailVersions.clear();
    layout.versionFor = nullptr;
    if (plan.sponsors.isEmpty())
        return;
    for (const Sponsor &sponsor : plan.sponsors) {
        report::Band band = layout.detail;
        // The large-print sheet sets the same strip larger: sizes follow.
        const qreal scale = band.find(QStringLiteral("ppMemo1"))->font.pointSize / 10;
        for (const StripLine &line : stripLines(sponsor)) {
            // Every element a strip line names must exist in the band; the pointer is used
            // unchecked.
            report::Element *element = band.find(line.element);
            element->text = line.text;
            element->font.pointSize = line.font.pointSize * scale;
        }
        report::Element *logo = band.find(QStringLiteral("ppImage1"));
        logo->picture = printedLogo(sponsor.logo, logo->box);
        layout.detailVersions.append(band);
    }
    layout.versionField = QStringLiteral("ID");
    // The plan is captured by value, so the chooser outlives the caller's plan. An ID that does
    // not parse yields 0; any other adds one to the plan's answer, keeping 0 apart from the
    // sponsor results.
    layout.versionFor = [plan](const QString &id) {
        bool ok = false;
        const int card = id.toInt(&ok);
        return ok ? plan.sponsorFor(card) + 1 : 0;
    };
}

QString rangeSelectionQuery(const CardRange &cards)
{
    // The bounds go in as numbers: first 10 and last 25 give "... WHERE ID >= 10 AND ID <= 25
    // ORDER BY ID".
    return QStringLiteral("SELECT * FROM CARTELLE WHERE ID >= %1 AND ID <= %2 ORDER BY ID")
        .arg(QString::number(cards.first), QString::number(cards.last));
}

SponsorPlan sponsorPlanOf(const store::DBPipeline &pipeline)
{
    const store::Connection &connection = *pipeline.dataSet()->connection();
    // The store's file name, or, when the connection has none, the "Data Source" value of its
    // connection string. The data set and connection are dereferenced unchecked.
    QString path = connection.databaseFile();
    if (path.isEmpty())
        path = store::connectionStringValue(connection.connectionString(), u"Data Source");
    return loadSponsorPlan(path);
}

namespace {

report::RunFactory runsOf(report::Layout &layout, store::DBPipeline &pipeline, const QString &query,
                          const QString &series)
{
    // The data set is closed before the query changes and opened before anything touches the
    // layout, so a store failure leaves the layout as it was.
    store::QueryDataSet &selection = *pipeline.dataSet();
    selection.close();
    selection.setCommandText(query);
    selection.open();
    const SponsorPlan plan = sponsorPlanOf(pipeline);
    setSponsorStrips(layout, plan);
    setSeriesLetter(layout, series);
    pipeline.prepare();
    // The layout is copied into the lambda here, once, and each run gets its own copy of that.
    // Only the pipeline is shared, by pointer.
    return [sheet = layout, source = &pipeline] {
        return std::make_unique<report::ReportRun>(sheet, source);
    };
}

} // namespace

// Both overloads differ only in the query handed to runsOf.
report::RunFactory cardSheetRuns(report::Layout &layout, store::DBPipeline &pipeline, int cardCount,
                                 const QString &series)
{
    return runsOf(layout, pipeline, store::selectionQuery(cardCount), series);
}

report::RunFactory cardSheetRuns(report::Layout &layout, store::DBPipeline &pipeline,
                                 const CardRange &cards, const QString &series)
{
    return runsOf(layout, pipeline, rangeSelectionQuery(cards), series);
}

} // namespace sheets
