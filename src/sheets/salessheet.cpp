/*
 * Turns an evening's setup, sales register and seller totals into the rows and the layout of the
 * sellers' sheet. SalesRows builds every line once, in its constructor: heading-and-text entries
 * for the evening, then for each seller a section title, the register's column titles, that
 * seller's register lines, the cards and amount due and a signature line, and last the evening's
 * totals. Each row's Tipo field picks one of the four band versions that salesSheetLayout defines,
 * and rows without Tipo print on the plain detail band. salesSheetRuns pairs the rows with the
 * layout in a factory that can start any number of runs.
 */
#include "sheets/salessheet.h"

#include "game/evening.h"
#include "game/eveningtext.h"
#include "game/wording.h"
#include "report/run.h"
#include "sheets/elements.h"

namespace sheets {

using build::font;
using build::shape;
using build::text;
using report::Element;
using report::ElementKind;
using report::HAlign;

namespace {

// Geometry in thousandths of a millimetre.
//
//   [top margin 10 mm][header 20 mm][line 5.8 mm x N][footer 8.7 mm][bottom margin 10 mm]
//
// A line is a heading (44 mm) and its text (144 mm), a seller's name over
// a rule, the register's column titles or one of its lines, or the line a
// seller signs on with what goes under it. The register's columns:
//
//   | time 0-26 | what 28-50 | cards 52-136 | how many 138-158 | amount 160-190 |
constexpr int marginUm = 10000;
// Every x value below is measured from the band's left edge, which sits at the 10 mm left margin.
constexpr int bandWidthUm = 190000;
constexpr int headingWidthUm = 44000;
constexpr int textLeftUm = 46000;
// 144 mm: the text runs from 46 mm, 2 mm past the heading's 44 mm, to the band's right edge.
constexpr int textWidthUm = bandWidthUm - textLeftUm;
constexpr int lineHeightUm = 5800;
// Text sits 0.7 mm down in a 4.6 mm box, ending at 5.3 mm, inside the 5.8 mm line.
constexpr int textTopUm = 700;
constexpr int textHeightUm = 4600;
constexpr int signatureWidthUm = 80000;
// 110 mm: the signature rule and the name under it take the band's last 80 mm.
constexpr int signatureRightUm = bandWidthUm - signatureWidthUm;

// One register column: field is both the row key that carries its text and the data element's
// name, title is the label in the column-titles band; positions are in band coordinates.
struct Column
{
    const char *field;
    const char *title;
    int leftUm;
    int widthUm;
};

// The order must match the five texts built for each register line in SalesRows, which pairs text
// i with column i.
constexpr Column columns[] = {
    {"Ora", "Ora", 0, 26000},
    {"Operazione", "Operazione", 28000, 22000},
    {"Cartelle", "Cartelle", 52000, 84000},
    {"Quante", "Quante", 138000, 20000},
    {"Importo", "Importo", 160000, 30000},
};

report::FontStyle textFont()
{
    return font("Tahoma", 10);
}

report::FontStyle headingFont()
{
    return font("Tahoma", 10, true);
}

report::FontStyle sectionFont()
{
    return font("Tahoma", 11, true);
}

// Ten names: the five fixed fields, then one per register column in the order of columns.
QStringList fieldNames()
{
    QStringList names{QStringLiteral("Tipo"), QStringLiteral("Voce"), QStringLiteral("Testo"), QStringLiteral("Sezione"),
                      QStringLiteral("FirmaDestra")};
    for (const Column &column : columns)
        names.append(QString::fromLatin1(column.field));
    return names;
}

// Numbered from 1 in the order of layout.detailVersions; versionFor gives 0 to every other row.
constexpr int sectionVersion = 1;
constexpr int columnTitlesVersion = 2;
constexpr int registerVersion = 3;
constexpr int signatureVersion = 4;

// Shows a card set as its ranges and its count, or "nessuna" when the set is empty; used for both
// a seller's and the evening's entries.
QString setText(const game::CardSet &cards)
{
    return cards.isEmpty() ? QStringLiteral("nessuna") : QStringLiteral("%1 (%2)").arg(cards.text(), game::cardCountText(cards.count()));
}

} // namespace

SalesRows::SalesRows(const game::Evening &evening) : PaperRows(fieldNames())
{
    const game::EveningSetup &setup = evening.setup();
    // A blank title prints as "-" so the entry still has text, while a blank dates entry is
    // dropped altogether.
    addEntry(QStringLiteral("Serata"), setup.title.trimmed().isEmpty() ? QStringLiteral("-") : setup.title.trimmed());
    if (!setup.dates.trimmed().isEmpty())
        addEntry(QStringLiteral("Date"), setup.dates.trimmed());
    addEntry(QStringLiteral("Cartelle stampate"),
             QStringLiteral("%1, serie %2 (%3)").arg(setup.printed.text(), setup.series, game::cardCountText(setup.printed.count())));
    addEntry(QStringLiteral("Prezzo"), game::priceListText(setup));

    // Read once and filtered per seller below, so each seller's lines keep the register's own
    // order.
    const QList<game::SaleEntry> sales = evening.sales();
    for (const game::SellerTotal &total : evening.totals()) {
        // An empty row has no Tipo and no text, leaving a blank line before each seller.
        append({});
        // A long seller name wraps over as many section rows as it needs, each printing the
        // section band with its rule.
        for (const QString &line : wrappedLines(m_measure, total.seller, sectionFont(), bandWidthUm))
            append({{QStringLiteral("Tipo"), QStringLiteral("sezione")}, {QStringLiteral("Sezione"), line}});
        // The column titles are repeated for every seller, just before that seller's lines.
        QHash<QString, QString> titles{{QStringLiteral("Tipo"), QStringLiteral("titoli")}};
        append(titles);
        game::CardSet handedOut;
        game::CardSet givenBack;
        for (const game::SaleEntry &entry : sales) {
            if (entry.seller != total.seller)
                continue;
            // Each entry's range is merged into the seller's handed-out or given-back set, which
            // feed the Consegnate and Rese entries after the loop.
            const game::CardSet range = game::CardSet::of({entry.range});
            if (entry.isReturn)
                givenBack = givenBack.united(range);
            else
                handedOut = handedOut.united(range);
            // A return prints with negative count and amount: giving back cards 11-20 shows -10
            // cards and its amount with a minus.
            const QStringList texts = {
                entry.time.toString(QStringLiteral("dd/MM HH:mm")),
                entry.isReturn ? QStringLiteral("resa") : QStringLiteral("vendita"),
                game::cardRangeText(entry.range),
                QString::number(entry.isReturn ? -entry.range.count() : entry.range.count()),
                game::euroText(entry.isReturn ? -entry.amountCents : entry.amountCents),
            };
            // Each text is wrapped to its own column's width, so a long range can take more lines
            // than its neighbours; Tipo registro goes with them to pick the register band.
            QList<std::pair<QString, QStringList>> cells;
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const Column &column = columns[i];
                cells.append({QString::fromLatin1(column.field), wrappedLines(m_measure, texts.at(i), textFont(), column.widthUm)});
            }
            appendColumns(cells, {{QStringLiteral("Tipo"), QStringLiteral("registro")}});
        }
        // Consegnate and Rese come from the register lines gathered above, Vendute and the amount
        // from the seller's total.
        addEntry(QStringLiteral("Consegnate"), setText(handedOut));
        addEntry(QStringLiteral("Rese"), setText(givenBack));
        addEntry(QStringLiteral("Vendute"), setText(total.ranges));
        addEntry(QStringLiteral("Importo dovuto"), game::euroText(total.amountCents));
        // Two blank lines leave room to sign above the rule; the firma row draws the rule at the
        // right, and the row after it, having no Tipo, prints the seller's name in FirmaDestra
        // under it.
        append({});
        append({});
        append({{QStringLiteral("Tipo"), QStringLiteral("firma")}});
        const QStringList under = wrappedLines(m_measure, QStringLiteral("firma di %1").arg(total.seller), textFont(), signatureWidthUm);
        appendColumns({{QStringLiteral("FirmaDestra"), under}});
    }

    append({});
    for (const QString &line : wrappedLines(m_measure, QStringLiteral("Totale della serata"), sectionFont(), bandWidthUm))
        append({{QStringLiteral("Tipo"), QStringLiteral("sezione")}, {QStringLiteral("Sezione"), line}});
    addEntry(QStringLiteral("Cartelle vendute"), setText(evening.sold()));
    // Once sales are closed the unsold cards are listed as cancelled; while sales are open they
    // are only not yet sold.
    addEntry(evening.salesClosed() ? QStringLiteral("Annullate") : QStringLiteral("Non vendute"), setText(evening.unsold()));
    addEntry(QStringLiteral("Incasso"), game::euroText(evening.takingsCents()));
    addEntry(QStringLiteral("Vendite"), evening.salesClosed()
                                            ? QStringLiteral("chiuse il %1").arg(evening.salesClosedAt().toString(QStringLiteral("dd/MM/yyyy 'alle' HH:mm")))
                                            : QStringLiteral("aperte"));
}

// Wraps the heading to 44 mm in bold and the text to 144 mm, so either side may take several
// lines; the row carries no Tipo and prints on the plain detail band.
void SalesRows::addEntry(const QString &heading, const QString &text)
{
    appendColumns({{QStringLiteral("Voce"), wrappedLines(m_measure, heading, headingFont(), headingWidthUm)},
                   {QStringLiteral("Testo"), wrappedLines(m_measure, text, textFont(), textWidthUm)}});
}

report::Layout salesSheetLayout()
{
    report::Layout layout;
    layout.documentName = QStringLiteral("Foglio vendite");
    layout.marginLeftUm = layout.marginTopUm = layout.marginBottomUm = marginUm;

    report::Band &header = layout.header;
    header.heightUm = 20000;
    // The header holds a 10 mm title, a 4.5 mm subtitle and a 0.3 mm filled rule at 17.5 mm, all
    // within the 20 mm band.
    Element title = text("TitoloVendite", ElementKind::Label, {0, 2000, bandWidthUm, 10000}, font("Trebuchet MS", 20, true));
    title.text = QStringLiteral("FOGLIO VENDITE");
    header.elements.append(title);
    Element subtitle = text("SottotitoloVendite", ElementKind::Label, {0, 11500, bandWidthUm, 4500},
                            font("Tahoma", 9, false, true));
    subtitle.text = QStringLiteral("Le cartelle consegnate a ogni venditore, le rese e gli importi");
    header.elements.append(subtitle);
    header.elements.append(shape("LineaVendite", ElementKind::Rectangle, {0, 17500, bandWidthUm, 300}, true));

    // The plain band prints heading-and-text entries and the name under a signature; FirmaDestra
    // overlaps Testo on the page, but the rows built above fill either Voce and Testo or
    // FirmaDestra.
    report::Band &detail = layout.detail;
    detail.heightUm = lineHeightUm;
    Element heading = text("Voce", ElementKind::DataText, {0, textTopUm, headingWidthUm, textHeightUm}, headingFont(), HAlign::Left);
    heading.field = QStringLiteral("Voce");
    detail.elements.append(heading);
    Element body = text("Testo", ElementKind::DataText, {textLeftUm, textTopUm, textWidthUm, textHeightUm}, textFont(), HAlign::Left);
    body.field = QStringLiteral("Testo");
    detail.elements.append(body);
    Element under = text("FirmaDestra", ElementKind::DataText, {signatureRightUm, textTopUm, signatureWidthUm, textHeightUm}, textFont());
    under.field = QStringLiteral("FirmaDestra");
    detail.elements.append(under);

    report::Band section;
    section.heightUm = lineHeightUm;
    // The name sits 0.3 mm from the top in the 11 pt bold font, with a 0.2 mm rule at 5.4 mm under
    // it.
    Element name = text("Sezione", ElementKind::DataText, {0, 300, bandWidthUm, 5000}, sectionFont(), HAlign::Left);
    name.field = QStringLiteral("Sezione");
    section.elements.append(name);
    section.elements.append(shape("LineaSezione", ElementKind::Rectangle, {0, 5400, bandWidthUm, 200}, true));

    report::Band titles;
    titles.heightUm = lineHeightUm;
    report::Band entry;
    entry.heightUm = lineHeightUm;
    // Both bands take their positions from the same columns, so each title stands over its cells.
    for (const Column &column : columns) {
        Element title = text(QStringLiteral("Titolo") + QLatin1String(column.field), ElementKind::Label,
                             {column.leftUm, textTopUm, column.widthUm, textHeightUm}, headingFont(), HAlign::Left);
        title.text = QString::fromLatin1(column.title);
        titles.elements.append(title);
        Element cell = text(QString::fromLatin1(column.field), ElementKind::DataText,
                            {column.leftUm, textTopUm, column.widthUm, textHeightUm}, textFont(), HAlign::Left);
        cell.field = QString::fromLatin1(column.field);
        entry.elements.append(cell);
    }

    report::Band signature;
    signature.heightUm = lineHeightUm;
    signature.elements.append(shape("LineaFirma", ElementKind::Rectangle, {signatureRightUm, 5400, signatureWidthUm, 200}, true));

    // Tipo decides per row which band prints it: the four kinds map to these versions, anything
    // else, including no Tipo, to 0.
    layout.detailVersions = {section, titles, entry, signature};
    layout.versionField = QStringLiteral("Tipo");
    layout.versionFor = [](const QString &kind) {
        if (kind == u"sezione")
            return sectionVersion;
        if (kind == u"titoli")
            return columnTitlesVersion;
        if (kind == u"registro")
            return registerVersion;
        if (kind == u"firma")
            return signatureVersion;
        return 0;
    };

    // The footer comes from the shared builder, named for this sheet.
    layout.footer = build::printedFooter(QStringLiteral("Vendite"));
    return layout;
}

report::RunFactory salesSheetRuns(const game::Evening &evening)
{
    // The rows are measured and built once here; the factory keeps them alive through its shared
    // pointer, and each call starts a new run on them with its own copy of the layout.
    const auto rows = std::make_shared<const SalesRows>(evening);
    return [rows, layout = salesSheetLayout()] { return std::make_unique<report::ReportRun>(layout, rows.get()); };
}

} // namespace sheets
