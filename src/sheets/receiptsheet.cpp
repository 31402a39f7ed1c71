/*
 * Prints one prize receipt per winner. ReceiptRows makes a row for each winner of each award of
 * each game, in the order given, with its texts already wrapped into numbered line fields.
 * receiptSheetLayout draws each row as a framed 89 mm receipt with ruled lines for the winner's
 * name, the winner's signature, the date and the officer. The line counts below are shared in
 * three places: fieldNames declares that many fields, the constructor wraps to at most that many
 * lines, and the layout places that many boxes.
 */
#include "sheets/receiptsheet.h"

#include "game/wording.h"
#include "report/run.h"
#include "sheets/elements.h"

#include <QLocale>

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
//   [top margin 10 mm][receipt 89 mm x 3][footer 8.7 mm][bottom margin 10 mm]
//
// A receipt, inside its frame (1.5 to 86.5 mm):
//   title and its number                 from 3.5 mm
//   the evening, two lines               from 10 mm
//   award, two lines                     from 19.5 mm
//   card                                 from 28.5 mm
//   goods, two lines                     from 36.5 mm
//   value, two lines                     from 46.5 mm
//   name and signature of the winner     lines at 64 mm, captions under them
//   date and the officer's signature     lines at 79 mm, captions under them
constexpr int marginUm = 10000;
// The frame is 190 mm wide and its contents run from 6 to 184 mm. That makes fullWidthUm 178 mm,
// and the value column runs from 40 mm for 144 mm, ending at 184 mm as well.
constexpr int bandWidthUm = 190000;
// Three receipts, the footer and both margins take 3 × 89 + 8.731 + 2 × 10 = 295.731 mm.
constexpr int receiptHeightUm = 89000;
constexpr int insideLeftUm = 6000;
constexpr int labelWidthUm = 32000;
constexpr int valueLeftUm = 40000;
constexpr int valueWidthUm = 144000;
constexpr int fullWidthUm = 178000;
// Successive lines of one field are 4.5 mm apart, and each line's box is 4.6 mm high.
constexpr int lineStepUm = 4500;
// The signature lines form two columns: one from 6 to 90 mm and one from 100 to 184 mm.
constexpr int signatureWidthUm = 84000;
constexpr int signatureRightUm = 100000;

constexpr int eveningLines = 2;
constexpr int awardLines = 2;
constexpr int goodsLines = 2;
constexpr int valueLines = 2;

report::FontStyle textFont()
{
    return font("Tahoma", 10);
}

report::FontStyle labelFont()
{
    return font("Tahoma", 10, true);
}

report::FontStyle cardFont()
{
    return font("Tahoma", 14, true);
}

report::FontStyle captionFont()
{
    return font("Tahoma", 8, false, true);
}

QStringList fieldNames()
{
    // Numero, Cartella and Funzionario hold one line each. Each of the names below becomes that
    // many fields numbered from 1, such as Serata1 and Serata2.
    QStringList names{QStringLiteral("Numero"), QStringLiteral("Cartella"), QStringLiteral("Funzionario")};
    for (const auto &[name, lines] : {std::pair{"Serata", eveningLines}, std::pair{"Premio", awardLines},
                                      std::pair{"Beni", goodsLines}, std::pair{"Valore", valueLines}}) {
        for (int line = 1; line <= lines; ++line)
            names.append(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(line));
    }
    return names;
}

// Sets field1, field2 and so on, one per line. The lines are wrapped to the count that fieldNames
// declares, so every name exists.
void addLines(QHash<QString, QString> &row, const QString &field, const QStringList &lines)
{
    for (qsizetype line = 0; line < lines.size(); ++line)
        row.insert(QStringLiteral("%1%2").arg(field).arg(line + 1), lines.at(line));
}

// The parts are joined with " - ": the title (or "Tombola"), the game number when it is above
// zero, the start date in Italian long form when it is valid, the place, and the organiser. Each
// blank part is skipped.
QString eveningText(const game::VerbaleData &game)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QStringList parts;
    parts.append(game.eveningTitle.trimmed().isEmpty() ? QStringLiteral("Tombola") : game.eveningTitle.trimmed());
    if (game.gameNumber > 0)
        parts.append(QStringLiteral("partita n. %1").arg(QString::number(game.gameNumber)));
    if (game.started.isValid())
        parts.append(italian.toString(game.started.date(), QLocale::LongFormat));
    if (!game.place.trimmed().isEmpty())
        parts.append(game.place.trimmed());
    if (!game.organiser.trimmed().isEmpty())
        parts.append(QStringLiteral("organizzata da %1").arg(game.organiser.trimmed()));
    return parts.join(QStringLiteral(" - "));
}

// A zero value prints "-" and a single winner gets the whole value. A shared prize names the
// share, the whole value and the number of winning cards, plus the remainder when some cents are
// left over.
QString valueText(const game::VerbaleData::AwardLine &award)
{
    if (award.valueCents == 0)
        return QStringLiteral("-");
    if (award.winners.size() == 1)
        return game::euroText(award.valueCents);
    QString text = QStringLiteral("%1, parte del premio di %2 diviso tra %3")
                       .arg(game::euroText(award.shareCents), game::euroText(award.valueCents),
                            game::countText(award.winners.size(), QStringLiteral("cartella"), QStringLiteral("cartelle"), QString()));
    if (award.remainderCents > 0)
        text += QStringLiteral(" (resto %1)").arg(game::euroText(award.remainderCents));
    return text;
}

} // namespace

ReceiptRows::ReceiptRows(const QList<game::VerbaleData> &games) : PaperRows(fieldNames())
{
    // A first pass counts every winner of every game, so the receipt numbers in "n. X di Y" run
    // across all the games.
    qsizetype count = 0;
    for (const game::VerbaleData &game : games) {
        for (const game::VerbaleData::AwardLine &award : game.awards)
            count += award.winners.size();
    }
    int number = 0;
    for (const game::VerbaleData &game : games) {
        const QString evening = eveningText(game);
        // The series is the word after the first "serie " in cardsInPlay, up to the next space.
        // When there is no "serie " the series is empty, and the card line then leaves it out.
        const QString series = game.cardsInPlay.section(QStringLiteral("serie "), 1).section(u' ', 0, 0);
        for (const game::VerbaleData::AwardLine &award : game.awards) {
            for (const game::VerbaleData::Winner &winner : award.winners) {
                QHash<QString, QString> row;
                row.insert(QStringLiteral("Numero"), QStringLiteral("n. %1 di %2").arg(QString::number(++number), QString::number(count)));
                // The same evening text is wrapped again for each winner, to at most two lines;
                // the second line ends in "..." when the text is cut.
                addLines(row, QStringLiteral("Serata"), wrappedLines(m_measure, evening, textFont(), fullWidthUm, eveningLines));
                QString how = QStringLiteral("%1, vinta con %2 all'estrazione n. %3")
                                  .arg(award.title, game::numberWithArticle(award.number), QString::number(award.extraction));
                if (award.winners.size() > 1)
                    how += QStringLiteral(", premio diviso");
                if (award.byTieBreak)
                    how += QStringLiteral(", allo spareggio");
                addLines(row, QStringLiteral("Premio"), wrappedLines(m_measure, how, textFont(), valueWidthUm, awardLines));
                QString card = QStringLiteral("n. %1").arg(QString::number(winner.card));
                if (!series.isEmpty())
                    card += QStringLiteral(", serie %1").arg(series);
                // A negative row means no row is known, and the card line then stops at the number
                // and series.
                if (winner.row >= 0)
                    card += QStringLiteral(" (%1 riga)").arg(game::rowOrdinal(winner.row));
                // The card fits one line in 14-point bold and ends in "..." when it is too long.
                row.insert(QStringLiteral("Cartella"), wrappedLines(m_measure, card, cardFont(), valueWidthUm, 1).first());
                addLines(row, QStringLiteral("Beni"),
                         wrappedLines(m_measure, award.goods.trimmed().isEmpty() ? QStringLiteral("-") : award.goods.trimmed(),
                                      textFont(), valueWidthUm, goodsLines));
                addLines(row, QStringLiteral("Valore"), wrappedLines(m_measure, valueText(award), textFont(), valueWidthUm, valueLines));
                // When the officer is known, their name joins the caption under the officer's
                // signature line.
                const QString officer = game.officer.trimmed().isEmpty()
                                            ? QStringLiteral("firma del funzionario")
                                            : QStringLiteral("firma del funzionario, %1").arg(game.officer.trimmed());
                row.insert(QStringLiteral("Funzionario"), wrappedLines(m_measure, officer, captionFont(), signatureWidthUm, 1).first());
                append(row);
            }
        }
    }
}

report::Layout receiptSheetLayout()
{
    report::Layout layout;
    layout.documentName = QStringLiteral("Ricevute dei premi");
    layout.marginLeftUm = layout.marginTopUm = layout.marginBottomUm = marginUm;
    layout.header.heightUm = 0;

    report::Band &band = layout.detail;
    band.heightUm = receiptHeightUm;
    QList<Element> &elements = band.elements;
    // The unfilled frame starts 1.5 mm down and is 85 mm high, so it ends at 86.5 mm and leaves
    // 2.5 mm before the next receipt.
    elements.append(shape("Cornice", ElementKind::Rectangle, {0, 1500, bandWidthUm, 85000}, false));
    Element title = text("TitoloRicevuta", ElementKind::Label, {insideLeftUm, 3500, 120000, 6000},
                         font("Trebuchet MS", 13, true), HAlign::Left);
    title.text = QStringLiteral("RICEVUTA DI CONSEGNA DEL PREMIO");
    elements.append(title);
    Element number = text("Numero", ElementKind::DataText, {140000, 4000, 44000, 4600}, textFont(), HAlign::Left);
    number.field = QStringLiteral("Numero");
    elements.append(number);

    // Adds one element per line, named and bound to the field plus its line number, exactly as in
    // fieldNames. Line n sits 4.5 mm below line n-1.
    const auto lines = [&elements](const char *field, int count, int left, int top, int width) {
        for (int line = 1; line <= count; ++line) {
            const QString name = QStringLiteral("%1%2").arg(QLatin1String(field)).arg(line);
            Element element = text(name, ElementKind::DataText, {left, top + (line - 1) * lineStepUm, width, 4600},
                                   textFont(), HAlign::Left);
            element.field = name;
            elements.append(element);
        }
    };
    // Adds a fixed bold caption in the 32 mm label column on the left.
    const auto label = [&elements](const char *name, const char *caption, int top) {
        Element element = text(name, ElementKind::Label, {insideLeftUm, top, labelWidthUm, 4600}, labelFont(), HAlign::Left);
        element.text = QString::fromUtf8(caption);
        elements.append(element);
    };
    lines("Serata", eveningLines, insideLeftUm, 10000, fullWidthUm);
    label("EtichettaPremio", "Premio", 19500);
    lines("Premio", awardLines, valueLeftUm, 19500, valueWidthUm);
    // This label sits 1 mm lower than the 6.5 mm card box beside it, which holds the larger card
    // font.
    label("EtichettaCartella", "Cartella", 29500);
    Element card = text("Cartella", ElementKind::DataText, {valueLeftUm, 28500, valueWidthUm, 6500}, cardFont(), HAlign::Left);
    card.field = QStringLiteral("Cartella");
    elements.append(card);
    label("EtichettaBeni", "Si consegna", 36500);
    lines("Beni", goodsLines, valueLeftUm, 36500, valueWidthUm);
    label("EtichettaValore", "Valore", 46500);
    lines("Valore", valueLines, valueLeftUm, 46500, valueWidthUm);

    // Adds a filled rectangle 0.2 mm high as the line to write on, with its fixed caption 0.8 mm
    // below it.
    const auto signature = [&elements](const char *name, const char *caption, int left, int top) {
        elements.append(shape(name, ElementKind::Rectangle, {left, top, signatureWidthUm, 200}, true));
        Element under = text(QStringLiteral("Sotto") + QLatin1String(name), ElementKind::Label,
                             {left, top + 800, signatureWidthUm, 3600}, captionFont(), HAlign::Left);
        under.text = QString::fromUtf8(caption);
        elements.append(under);
    };
    signature("NomeVincitore", "nome e cognome del vincitore", insideLeftUm, 64000);
    signature("FirmaVincitore", "firma del vincitore", signatureRightUm, 64000);
    signature("DataConsegna", "data della consegna", insideLeftUm, 79000);
    // The officer's line is built by hand because its caption is the Funzionario data field, which
    // can carry the officer's name, not a fixed label.
    elements.append(shape("FirmaFunzionario", ElementKind::Rectangle, {signatureRightUm, 79000, signatureWidthUm, 200}, true));
    Element officer = text("Funzionario", ElementKind::DataText, {signatureRightUm, 79800, signatureWidthUm, 3600},
                           captionFont(), HAlign::Left);
    officer.field = QStringLiteral("Funzionario");
    elements.append(officer);

    layout.footer = build::printedFooter(QStringLiteral("Ricevute"));
    return layout;
}

report::RunFactory receiptSheetRuns(const QList<game::VerbaleData> &games)
{
    const auto rows = std::make_shared<const ReceiptRows>(games);
    // As with the notice, the rows and the layout are built once, and the shared pointer keeps the
    // rows alive for every run the factory makes.
    return [rows, layout = receiptSheetLayout()] { return std::make_unique<report::ReportRun>(layout, rows.get()); };
}

} // namespace sheets
