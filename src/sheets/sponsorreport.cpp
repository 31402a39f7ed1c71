/*
 * Lays out the sponsor report for print and for a terminal. SponsorReportRows turns each sponsor's
 * count and card list into rows of three fields, wrapping the card list to the width of its
 * column, and serves them to the report through fieldIndex and text. sponsorReportLayout gives one
 * detail band with those three fields, and sponsorReportRuns puts the run's description into the
 * header's subtitle before handing out runs. sponsorReportText writes the same counts as plain
 * lines, with no wrapping.
 */
#include "sheets/sponsorreport.h"

#include "report/run.h"
#include "report/textshaper.h"
#include "sheets/elements.h"

namespace sheets {

using build::font;
using build::shape;
using build::text;
using report::Element;
using report::ElementKind;
using report::HAlign;

namespace {

// Band coordinates in thousandths of a millimetre.
constexpr int marginUm = 10000;
constexpr int bandWidthUm = 190000;
constexpr int nameWidthUm = 62000;
constexpr int countLeftUm = 64000;
constexpr int countWidthUm = 20000;
constexpr int cardsLeftUm = 88000;
// 102 mm for the card numbers, from 88 mm to the band's right edge; the wrapping in the
// constructor measures against this width.
constexpr int cardsWidthUm = bandWidthUm - cardsLeftUm;
constexpr int lineHeightUm = 5800;

const QStringList &fieldNames()
{
    static const QStringList names = {QStringLiteral("Sponsor"), QStringLiteral("Cartelle"),
                                      QStringLiteral("Numeri")};
    return names;
}

report::FontStyle textFont()
{
    return font("Tahoma", 10);
}

// Singular only for exactly one card, so 0 reads "0 cartelle".
QString cardCount(int count)
{
    return count == 1 ? QStringLiteral("1 cartella") : QStringLiteral("%1 cartelle").arg(count);
}

} // namespace

SponsorReportRows::SponsorReportRows(const QList<SponsorCount> &counts, const QString &run)
    : m_run(run)
{
    // The first row holds the column titles as data: the detail band has no labels of its own, so
    // they print as the report's first line.
    m_rows.append({QStringLiteral("Sponsor"), QStringLiteral("Cartelle"), QStringLiteral("Numeri")});
    report::TextShaper measure;
    const qreal widthMm = cardsWidthUm / 1000.0;
    for (const SponsorCount &count : counts) {
        // The numbers column holds one line per band: break the list after
        // a comma where it would pass the column.
        QStringList row{count.name, QString::number(count.count)};
        // line gathers parts until the next one would not fit. Tracing "1-5, 7, 9-12": line
        // becomes "1-5"; if "1-5, 7," is wider than 102 mm, "1-5," goes out with the name and
        // count and line restarts at "7".
        QString line;
        for (const QString &part : count.cards.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? part : line + QStringLiteral(", ") + part;
            // The width is measured with the trailing comma a broken line will carry; a lone part
            // wider than the column is never split and stays on its own line.
            if (!line.isEmpty() && measure.widthMm(textFont(), longer + u',') > widthMm) {
                m_rows.append(row + QStringList{line + u','});
                // Continuation rows leave Sponsor and Cartelle blank, so name and count print only
                // once per sponsor.
                row = QStringList{QString(), QString()};
                line = part;
            } else {
                line = longer;
            }
        }
        // The last line always goes out, as "-" when the sponsor has no cards, so each sponsor has
        // at least one row.
        m_rows.append(row + QStringList{line.isEmpty() ? QStringLiteral("-") : line});
    }
}

// Field names match without regard to case; an unknown name gives -1.
int SponsorReportRows::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < fieldNames().size(); ++i) {
        if (fieldNames().at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString SponsorReportRows::text(int row, int field) const
{
    // An out-of-range row or field gives an empty string; every row holds exactly three texts, so
    // any field below three is present.
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldNames().size())
        return {};
    return m_rows.at(row).at(field);
}

QString sponsorReportText(const QList<SponsorCount> &counts, const QString &run)
{
    // Keeps the whole card list on one indented line under each sponsor, with the count spelled
    // out by cardCount.
    QString text = QStringLiteral("Resoconto degli sponsor - %1\n").arg(run);
    for (const SponsorCount &count : counts) {
        text += QStringLiteral("\n%1: %2\n  %3\n")
                    .arg(count.name, cardCount(count.count),
                         count.cards.isEmpty() ? QStringLiteral("-") : count.cards);
    }
    return text;
}

report::Layout sponsorReportLayout()
{
    report::Layout layout;
    layout.documentName = QStringLiteral("Resoconto degli sponsor");
    layout.marginLeftUm = layout.marginTopUm = layout.marginBottomUm = marginUm;

    report::Band &header = layout.header;
    header.heightUm = 20000;
    Element title = text("TitoloResoconto", ElementKind::Label, {0, 2000, bandWidthUm, 10000},
                         font("Trebuchet MS", 20, true));
    title.text = QStringLiteral("RESOCONTO DEGLI SPONSOR");
    header.elements.append(title);
    Element subtitle = text("StampaResoconto", ElementKind::Label, {0, 11500, bandWidthUm, 4500},
                            font("Tahoma", 9, false, true));
    // Left without text here: sponsorReportRuns fills it from the rows by the name
    // StampaResoconto.
    header.elements.append(subtitle);
    header.elements.append(shape("LineaResoconto", ElementKind::Rectangle, {0, 17500, bandWidthUm, 300}, true));

    report::Band &detail = layout.detail;
    detail.heightUm = lineHeightUm;
    Element name = text("Sponsor", ElementKind::DataText, {0, 700, nameWidthUm, 4600},
                        font("Tahoma", 10, true), HAlign::Left);
    name.field = QStringLiteral("Sponsor");
    detail.elements.append(name);
    Element count = text("Cartelle", ElementKind::DataText, {countLeftUm, 700, countWidthUm, 4600},
                         textFont(), HAlign::Left);
    count.field = QStringLiteral("Cartelle");
    detail.elements.append(count);
    Element cards = text("Numeri", ElementKind::DataText, {cardsLeftUm, 700, cardsWidthUm, 4600},
                         textFont(), HAlign::Left);
    cards.field = QStringLiteral("Numeri");
    detail.elements.append(cards);

    // The footer reads "Stampato il " followed by the print date and time, with the page
    // description at 165 mm.
    report::Band &footer = layout.footer;
    footer.heightUm = 8731;
    const report::FontStyle footerFont = font("Trebuchet MS", 10, false, true, false, QColor(51, 51, 51));
    Element printedOn = text("StampatoResoconto", ElementKind::Label, {0, 1852, 19473, 4445},
                             footerFont, HAlign::Left);
    printedOn.text = QStringLiteral("Stampato il ");
    footer.elements.append(printedOn);
    Element dateTime = text("DataResoconto", ElementKind::SystemValue, {21000, 1852, 33401, 4445},
                            footerFont, HAlign::Left);
    dateTime.systemValue = report::SystemValueKind::PrintDateTime;
    footer.elements.append(dateTime);
    Element pageSet = text("PaginaResoconto", ElementKind::SystemValue, {165000, 1852, 25000, 4498},
                           footerFont, HAlign::Left);
    pageSet.systemValue = report::SystemValueKind::PageSetDescription;
    footer.elements.append(pageSet);
    return layout;
}

report::RunFactory sponsorReportRuns(std::shared_ptr<const SponsorReportRows> rows)
{
    report::Layout layout = sponsorReportLayout();
    // The lookup by name must match the subtitle element set up in sponsorReportLayout.
    layout.find(QStringLiteral("StampaResoconto"))->text = rows->run();
    // The layout is filled once and copied into the factory; each run shares the rows kept alive
    // by the captured pointer.
    return [rows, layout] { return std::make_unique<report::ReportRun>(layout, rows.get()); };
}

} // namespace sheets
