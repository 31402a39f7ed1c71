/*
 * Builds the public notice as a report. NoticeRows turns the evening's setup and each game's prize
 * plan into rows of lines that are already wrapped, and noticeSheetLayout gives the bands that
 * print them. The Tipo field of each row picks its band. A row with Tipo empty prints a Voce/Testo
 * pair side by side, a "sezione" row prints a part's title across the page, and a "paragrafo" row
 * prints a sentence across the page. A row with nothing set prints as an empty 7 mm line.
 * noticeSheetRuns builds the rows and the layout once, and every run it makes reads them.
 */
#include "sheets/noticesheet.h"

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
//   [top margin 12 mm][header 44 mm][line 7 mm x N][footer 8.7 mm][bottom margin 12 mm]
//
// The header: "AVVISO PUBBLICO", the evening's title as large as the width
// allows, who organises it, a rule. A line is a heading (52 mm) and its
// text (134 mm), the title of a part, or a sentence across the page.
constexpr int marginUm = 12000;
constexpr int marginLeftUm = 10000;
constexpr int bandWidthUm = 190000;
constexpr int headingWidthUm = 52000;
constexpr int textLeftUm = 56000;
// The heading box runs from 0 to 52 mm and is followed by a 4 mm gap. The text box runs from 56 to
// 190 mm, so it is 134 mm wide.
constexpr int textWidthUm = bandWidthUm - textLeftUm;
constexpr int lineHeightUm = 7000;
// A text box is 5.6 mm high and starts 0.8 mm down its 7 mm line, which leaves 0.6 mm below it.
constexpr int textTopUm = 800;
constexpr int textHeightUm = 5600;

report::FontStyle textFont()
{
    return font("Tahoma", 12);
}

report::FontStyle headingFont()
{
    return font("Tahoma", 12, true);
}

report::FontStyle sectionFont()
{
    return font("Trebuchet MS", 14, true);
}

report::FontStyle paragraphFont()
{
    return font("Tahoma", 11);
}

// The layout's elements and versionField name these same fields, and PaperRows::append accepts no
// other names.
QStringList fieldNames()
{
    return {QStringLiteral("Tipo"), QStringLiteral("Voce"), QStringLiteral("Testo"), QStringLiteral("Sezione"),
            QStringLiteral("Paragrafo")};
}

// versionFor returns these numbers: 1 for a "sezione" row and 2 for a "paragrafo" row, in the same
// order as detailVersions. Every other row, including entries and blank rows, gets 0.
constexpr int sectionVersion = 1;
constexpr int paragraphVersion = 2;

// Joins the known parts of a prize with "; ": the goods, then "valore" and the value, with "
// ciascuno" when the line awards more than one prize. When neither goods nor value is known it
// uses "premio da definire". A tie sentence is added when the line awards several prizes or
// settles ties by tie-break. For example, one prize with no goods, a zero value and ties broken
// gives "premio da definire; a pari merito si fa lo spareggio".
QString prizeText(const game::PlanLine &line)
{
    QStringList parts;
    if (!line.goods.isEmpty())
        parts.append(line.goods);
    if (line.valueCents > 0) {
        parts.append(QStringLiteral("valore %1%2").arg(game::euroText(line.valueCents),
                                                       line.awards > 1 ? QStringLiteral(" ciascuno") : QString()));
    }
    if (parts.isEmpty())
        parts.append(QStringLiteral("premio da definire"));
    if (line.awards > 1 || line.ties == game::TieRule::Broken) {
        parts.append(line.ties == game::TieRule::Broken ? QStringLiteral("a pari merito si fa lo spareggio")
                                                        : QStringLiteral("a pari merito il premio è diviso"));
    }
    return parts.join(QStringLiteral("; "));
}

QString title(const game::EveningSetup &setup)
{
    // A title that is blank or only spaces prints as "Tombola"; any other title prints trimmed.
    return setup.title.trimmed().isEmpty() ? QStringLiteral("Tombola") : setup.title.trimmed();
}

} // namespace

NoticeRows::NoticeRows(const game::EveningSetup &setup, const QList<game::Plan> &plans) : PaperRows(fieldNames())
{
    // A blank place or blank dates print "-". A place or dates with text print as given, without
    // trimming.
    addEntry(QStringLiteral("Luogo dell'estrazione"), setup.place.trimmed().isEmpty() ? QStringLiteral("-") : setup.place);
    addEntry(QStringLiteral("Data e ora"), setup.dates.trimmed().isEmpty() ? QStringLiteral("-") : setup.dates);
    addEntry(QStringLiteral("Cartelle in vendita"), QStringLiteral("serie %1, numeri %2 (%3)")
                                                        .arg(setup.series, setup.printed.text(), game::cardCountText(setup.printed.count())));
    addEntry(QStringLiteral("Prezzo"), game::priceListText(setup));

    qint64 total = 0;
    // Each game opens with an empty row as a gap, then a title: "Premi" when there is only one
    // plan, otherwise the game's number counted from 1.
    for (qsizetype game = 0; game < plans.size(); ++game) {
        const game::Plan &plan = plans.at(game);
        append({});
        addSection(plans.size() == 1 ? QStringLiteral("Premi")
                                     : QStringLiteral("Premi della partita n. %1").arg(QString::number(game + 1)));
        for (const game::PlanLine &line : plan.lines)
            addEntry(game::planLineText(line), prizeText(line));
        // A plan worth nothing gets no value line. The evening's total prints only when there are
        // two or more plans and their sum is above zero.
        if (plan.totalValueCents() > 0)
            addEntry(QStringLiteral("Valore dei premi"), game::euroText(plan.totalValueCents()));
        total += plan.totalValueCents();
    }
    if (plans.size() > 1 && total > 0)
        addEntry(QStringLiteral("Valore di tutti i premi"), game::euroText(total));

    append({});
    addParagraph(QStringLiteral("Le cartelle portano la serie e il numero progressivo. Prima dell'estrazione le "
                                "vendite si chiudono: le cartelle non vendute sono ritirate e annullate, e "
                                "l'annullamento è annunciato al pubblico."));
    // If any single plan allows repeat wins, the notice says that a card may win again.
    const bool repeatWins = std::any_of(plans.cbegin(), plans.cend(), [](const game::Plan &plan) { return plan.repeatWins; });
    addParagraph(repeatWins ? QStringLiteral("Una cartella può vincere più premi della stessa categoria, con righe diverse.")
                            : QStringLiteral("Una cartella che ha vinto un premio non vince il successivo della stessa "
                                             "categoria."));
    if (plans.size() > 1)
        addParagraph(QStringLiteral("Tutte le partite si giocano con le stesse cartelle vendute."));
    // The officer's paragraph appears only when an officer is named.
    if (!setup.officer.trimmed().isEmpty()) {
        addParagraph(QStringLiteral("L'estrazione si svolge alla presenza del funzionario incaricato dal sindaco, %1, "
                                    "che ne redige il verbale.")
                         .arg(setup.officer.trimmed()));
    }
    // This line is printed when either notice is given; the one that is missing shows "-".
    if (!setup.prefectureNotice.trimmed().isEmpty() || !setup.townNotice.trimmed().isEmpty()) {
        const QString none = QStringLiteral("-");
        addParagraph(QStringLiteral("Comunicazione alla prefettura: %1; al comune: %2.")
                         .arg(setup.prefectureNotice.trimmed().isEmpty() ? none : setup.prefectureNotice.trimmed(),
                              setup.townNotice.trimmed().isEmpty() ? none : setup.townNotice.trimmed()));
    }
}

// The heading and its text are wrapped separately, each to the width of its own column, and
// appendColumns puts them side by side. For example, a one-line heading with a three-line text
// gives three rows: the heading is in the first row and its field is empty in the other two. Tipo
// stays empty, so these rows use the plain detail band.
void NoticeRows::addEntry(const QString &heading, const QString &text)
{
    appendColumns({{QStringLiteral("Voce"), wrappedLines(m_measure, heading, headingFont(), headingWidthUm)},
                   {QStringLiteral("Testo"), wrappedLines(m_measure, text, textFont(), textWidthUm)}});
}

void NoticeRows::addSection(const QString &title)
{
    // Each wrapped line of the title, broken across the full 190 mm in the section font, becomes
    // its own row marked "sezione".
    for (const QString &line : wrappedLines(m_measure, title, sectionFont(), bandWidthUm))
        append({{QStringLiteral("Tipo"), QStringLiteral("sezione")}, {QStringLiteral("Sezione"), line}});
}

void NoticeRows::addParagraph(const QString &text)
{
    // Each line of the sentence, wrapped across the full 190 mm, becomes its own row marked
    // "paragrafo".
    for (const QString &line : wrappedLines(m_measure, text, paragraphFont(), bandWidthUm))
        append({{QStringLiteral("Tipo"), QStringLiteral("paragrafo")}, {QStringLiteral("Paragrafo"), line}});
}

report::Layout noticeSheetLayout(const game::EveningSetup &setup)
{
    // This measure is separate from the one inside NoticeRows and serves only to fit the header's
    // title and organiser.
    report::TextShaper measure;
    report::Layout layout;
    layout.documentName = QStringLiteral("Avviso pubblico");
    layout.marginLeftUm = marginLeftUm;
    layout.marginTopUm = layout.marginBottomUm = marginUm;

    report::Band &header = layout.header;
    header.heightUm = 44000;
    Element notice = text("TitoloAvviso", ElementKind::Label, {0, 0, bandWidthUm, 7000}, font("Trebuchet MS", 16, true));
    notice.text = QStringLiteral("AVVISO PUBBLICO");
    header.elements.append(notice);
    // The title is tried from 30 points down to 12 in half-point steps. If it is still too wide at
    // 12 points, it is cut to one line ending in "..." so it stays inside its 190 mm box.
    const report::FontStyle titleFont = fittedFont(measure, title(setup), font("Trebuchet MS", 30, true), bandWidthUm, 12);
    Element name = text("NomeSerata", ElementKind::Label, {0, 9000, bandWidthUm, 14000}, titleFont);
    name.text = wrappedLines(measure, title(setup), titleFont, bandWidthUm, 1).first();
    header.elements.append(name);
    // The organiser line appears only when an organiser is set. It is italic and shrinks from 13
    // points down to 8 before it is cut.
    if (!setup.organiser.trimmed().isEmpty()) {
        const QString by = QStringLiteral("organizzata da %1").arg(setup.organiser.trimmed());
        const report::FontStyle byFont = fittedFont(measure, by, font("Tahoma", 13, false, true), bandWidthUm, 8);
        Element organiser = text("Organizzatore", ElementKind::Label, {0, 27500, bandWidthUm, 7000}, byFont);
        organiser.text = wrappedLines(measure, by, byFont, bandWidthUm, 1).first();
        header.elements.append(organiser);
    }
    // A filled rectangle 0.4 mm high at 39 mm draws the rule that closes the header.
    header.elements.append(shape("LineaAvviso", ElementKind::Rectangle, {0, 39000, bandWidthUm, 400}, true));

    report::Band &detail = layout.detail;
    detail.heightUm = lineHeightUm;
    Element heading = text("Voce", ElementKind::DataText, {0, textTopUm, headingWidthUm, textHeightUm}, headingFont(),
                           HAlign::Left);
    heading.field = QStringLiteral("Voce");
    detail.elements.append(heading);
    Element body = text("Testo", ElementKind::DataText, {textLeftUm, textTopUm, textWidthUm, textHeightUm}, textFont(),
                        HAlign::Left);
    body.field = QStringLiteral("Testo");
    detail.elements.append(body);

    report::Band section;
    section.heightUm = lineHeightUm;
    Element sectionTitle = text("Sezione", ElementKind::DataText, {0, 300, bandWidthUm, 6400}, sectionFont(), HAlign::Left);
    sectionTitle.field = QStringLiteral("Sezione");
    section.elements.append(sectionTitle);
    report::Band paragraph;
    paragraph.heightUm = lineHeightUm;
    Element sentence = text("Paragrafo", ElementKind::DataText, {0, textTopUm, bandWidthUm, textHeightUm}, paragraphFont(),
                            HAlign::Left);
    sentence.field = QStringLiteral("Paragrafo");
    paragraph.elements.append(sentence);
    layout.detailVersions = {section, paragraph};
    layout.versionField = QStringLiteral("Tipo");
    // Any Tipo other than "sezione" or "paragrafo", including the empty Tipo of entries and gap
    // rows, gives 0.
    layout.versionFor = [](const QString &kind) {
        return kind == u"sezione" ? sectionVersion : kind == u"paragrafo" ? paragraphVersion : 0;
    };

    layout.footer = build::printedFooter(QStringLiteral("Avviso"));
    return layout;
}

report::RunFactory noticeSheetRuns(const game::EveningSetup &setup, const QList<game::Plan> &plans)
{
    // The rows are built once. The factory keeps them through a shared pointer, so every run it
    // makes reads the same rows. rows.get() hands over a plain pointer, and the rows stay alive
    // only while some copy of the factory holds rows.
    const auto rows = std::make_shared<const NoticeRows>(setup, plans);
    // The layout is also computed once, when the lambda's capture is initialised, and not on every
    // call.
    return [rows, layout = noticeSheetLayout(setup)] { return std::make_unique<report::ReportRun>(layout, rows.get()); };
}

} // namespace sheets
