/*
 * Builds the draw record as rows of named fields, together with the banded layout that prints
 * them. Each VerbaleRows constructor appends rows in a fixed order. First come the notices,
 * through addEveningNotices, and then each game's part, through addGame. The signatures, from
 * addSignatures, always come last. Each piece of text is wrapped with m_measure to the width of
 * the box that will print it, so one long entry becomes several consecutive rows. The Tipo field
 * of a row picks which band prints it, through layout.versionFor. verbaleSheetRuns builds the
 * layout from the rows' subtitle, and its factory shares ownership of the rows with every run it
 * makes.
 */
#include "sheets/verbalesheet.h"

#include "game/evening.h"
#include "game/eveningtext.h"
#include "game/plan.h"
#include "game/wording.h"
#include "sheets/elements.h"

#include <QFileInfo>
#include <QLocale>

namespace sheets {

using build::font;
using build::shape;
using build::text;
using report::Element;
using report::ElementKind;
using report::HAlign;

namespace {

// Band coordinates in thousandths of a millimetre.
//
//   [top margin 10 mm][header 20 mm][line 5.8 mm x N][footer 8.7 mm][bottom margin 10 mm]
//
// A line is a heading (44 mm) and its text (144 mm), four columns of
// numbers drawn, the title of a part, or the two signature lines with what
// goes under them, each half the band wide.
constexpr int marginUm = 10000;
// The text column starts at 46 mm, which leaves a 2 mm gap after the 44 mm heading. It then runs
// to the band's right edge.
constexpr int bandWidthUm = 190000;
constexpr int headingWidthUm = 44000;
constexpr int textLeftUm = 46000;
// 190 mm minus 46 mm gives a text box 144 mm wide, matching the plan above.
constexpr int textWidthUm = bandWidthUm - textLeftUm;
constexpr int numberColumns = 4;
// 190 mm divided by 4 gives columns 47.5 mm wide exactly, with no remainder lost.
constexpr int numberColumnWidthUm = bandWidthUm / numberColumns;
// The text boxes start 0.7 mm down and are 4.6 mm tall, so they end at 5.3 mm. That leaves 0.5 mm
// free below each 5.8 mm line.
constexpr int lineHeightUm = 5800;
constexpr int textTopUm = 700;
constexpr int textHeightUm = 4600;
// The right signature box starts at 110 mm, so its right edge meets the band's edge. This leaves a
// 30 mm gap between the two 80 mm boxes.
constexpr int signatureWidthUm = 80000;
constexpr int signatureRightUm = bandWidthUm - signatureWidthUm;
// Empty lines above the signature lines: room to sign.
constexpr int signatureSpaceLines = 3;

// These fonts are used both to wrap text in the constructors and to draw the layout's elements. If
// the two uses differed, the wrapped lines could overflow their boxes.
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

// These are every field a row may set. The layout binds its elements to the same names, and Tipo
// also selects the band's version.
QStringList fieldNames()
{
    return {QStringLiteral("Tipo"),     QStringLiteral("Voce"),     QStringLiteral("Testo"),
            QStringLiteral("Colonna1"), QStringLiteral("Colonna2"), QStringLiteral("Colonna3"),
            QStringLiteral("Colonna4"), QStringLiteral("Sezione"),  QStringLiteral("FirmaSinistra"),
            QStringLiteral("FirmaDestra")};
}

// The band's versions, picked by Tipo.
constexpr int lineVersion = 0;
// versionFor maps Tipo values to these numbers. The three nonzero ones follow the order in which
// verbaleSheetLayout lists detailVersions.
constexpr int sectionVersion = 1;
constexpr int twoSignaturesVersion = 2;
constexpr int oneSignatureVersion = 3;

// Draw times keep their seconds, whereas start, end and closing times elsewhere are shown as
// HH:mm.
QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// The locale is fixed to Italian, so the long date reads the same whatever the system locale is.
QString dayText(const QDateTime &time)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(time.date(), QLocale::LongFormat);
}

// Text that is empty or only spaces becomes "-", so the record shows that nothing was given. For
// example, " Pro Loco " prints as "Pro Loco".
QString orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text.trimmed();
}

// Only prize and awards are copied, so that planLineText can be reused. Goods are then added after
// a colon, and the value after a comma. " ciascuno" is added whenever awards is not exactly 1.
QString planLineWithGoods(const game::VerbaleData::PlanLine &line)
{
    game::PlanLine planLine;
    planLine.prize = line.prize;
    planLine.awards = line.awards;
    QString text = game::planLineText(planLine);
    if (!line.goods.isEmpty())
        text += QStringLiteral(": ") + line.goods;
    if (line.valueCents > 0)
        text += QStringLiteral(", %1%2").arg(game::euroText(line.valueCents),
                                             line.awards == 1 ? QString() : QStringLiteral(" ciascuno"));
    return text;
}

// The result is the card number, followed by any details in parentheses. Suppose card 57 won on
// row 0, completing at draw 12 of an award made at draw 15. The result is then "57 (<ordinal>
// riga, completata con … all'estrazione n. 12)".
QString winnerText(const game::VerbaleData::Winner &winner, const game::VerbaleData::AwardLine &award)
{
    QString text = QString::number(winner.card);
    QStringList details;
    if (winner.row >= 0)
        details.append(QStringLiteral("%1 riga").arg(game::rowOrdinal(winner.row)));
    // A category that came into play already met goes to cards that met it
    // on an earlier number: each says its own.
    if (winner.extraction != award.extraction) {
        details.append(QStringLiteral("completata con %1 all'estrazione n. %2")
                           .arg(game::numberWithArticle(winner.number), QString::number(winner.extraction)));
    }
    if (!details.isEmpty())
        text += QStringLiteral(" (%1)").arg(details.join(QStringLiteral(", ")));
    return text;
}

} // namespace

VerbaleRows::VerbaleRows(const game::VerbaleData &data)
    : PaperRows(fieldNames()), m_subtitle(QStringLiteral("Tombola: numeri estratti e premi assegnati"))
{
    // A single game counts as an evening's game when it has an evening title or a positive game
    // number. In that case the evening's notices and the game number go first, and the officer's
    // signature line is added.
    const bool evening = !data.eveningTitle.isEmpty() || data.gameNumber > 0;
    if (evening) {
        addEveningNotices(data.eveningTitle, data.organiser, QString(), data.dates, data.prefectureNotice,
                          data.townNotice, data.officer);
        addEntry(QStringLiteral("Partita"), QStringLiteral("n. %1").arg(QString::number(data.gameNumber)));
    }
    // withCards is true because in a single-game record only the game's part can state the store,
    // the cards and the takings.
    addGame(data, true);
    // Outside an evening, the officer's signature line still appears when an officer is named.
    addSignatures(data.organiser, data.officer, evening || !data.officer.isEmpty());
}

VerbaleRows::VerbaleRows(const game::Evening &evening, const QList<game::VerbaleData> &games)
    : PaperRows(fieldNames()), m_subtitle(QStringLiteral("Tombola pubblica: la serata, le vendite, le partite e i premi"))
{
    // The store, cards, sales and takings are stated here once for the whole evening. Each game is
    // therefore added below with withCards false.
    const game::EveningSetup &setup = evening.setup();
    addEveningNotices(setup.title, setup.organiser, setup.place, setup.dates, setup.prefectureNotice, setup.townNotice,
                      setup.officer);
    addEntry(QStringLiteral("Archivio delle cartelle"), QFileInfo(setup.storePath).fileName());
    addEntry(QStringLiteral("SHA-256 dell'archivio"), setup.storeSha256);
    addEntry(QStringLiteral("Cartelle stampate"),
             QStringLiteral("%1, serie %2 (%3)").arg(setup.printed.text(), setup.series, game::cardCountText(setup.printed.count())));
    addEntry(QStringLiteral("Prezzo delle cartelle"), game::priceListText(setup));

    addBlank();
    // The heading gets empty text when there are seller lines. Those lines follow with no heading,
    // so "Vendite" stands once above the list.
    addEntry(QStringLiteral("Vendite"), evening.totals().isEmpty() ? QStringLiteral("nessuna") : QString());
    for (const game::SellerTotal &total : evening.totals()) {
        addEntry(QString(), QStringLiteral("%1: %2 (%3), %4")
                                .arg(total.seller, total.ranges.text(), game::cardCountText(total.cards), game::euroText(total.amountCents)));
    }
    const game::CardSet sold = evening.sold();
    addEntry(QStringLiteral("Cartelle vendute"), QStringLiteral("%1 (%2)").arg(sold.text(), game::cardCountText(sold.count())));
    const game::CardSet unsold = evening.unsold();
    // Unsold cards count as void only once sales are closed, with the closing day and time. Before
    // that they are listed as not sold so far.
    if (evening.salesClosed()) {
        addEntry(QStringLiteral("Cartelle annullate"),
                 QStringLiteral("%1 (%2), non vendute e annullate alla chiusura delle vendite, il %3 alle %4")
                     .arg(unsold.text(), game::cardCountText(unsold.count()), dayText(evening.salesClosedAt()),
                          evening.salesClosedAt().toString(QStringLiteral("HH:mm"))));
    } else {
        addEntry(QStringLiteral("Cartelle annullate"),
                 QStringLiteral("nessuna: le vendite non sono chiuse (non vendute finora: %1)").arg(unsold.text()));
    }
    addEntry(QStringLiteral("Incasso"), game::euroText(evening.takingsCents()));
    addEntry(QStringLiteral("Partite"), game::countText(games.size(), QStringLiteral("partita giocata"),
                                                        QStringLiteral("partite giocate"), QStringLiteral("nessuna partita giocata")));
    // Each game is set apart by a blank line and a section title carrying its number.
    for (const game::VerbaleData &game : games) {
        addBlank();
        addSection(QStringLiteral("Partita n. %1").arg(QString::number(game.gameNumber)));
        addGame(game, false);
    }
    // An evening's record always has the officer's signature line, even when no officer is named.
    addSignatures(setup.organiser, setup.officer, true);
}

// The heading is wrapped to 44 mm and the text to 144 mm, separately. Both lists go to
// appendColumns, so a long text spans several rows under its one heading.
void VerbaleRows::addEntry(const QString &heading, const QString &text)
{
    appendColumns({{QStringLiteral("Voce"), wrappedLines(m_measure, heading, headingFont(), headingWidthUm)},
                   {QStringLiteral("Testo"), wrappedLines(m_measure, text, textFont(), textWidthUm)}});
}

void VerbaleRows::addBlank()
{
    // The row sets no Tipo, so it prints with the plain detail band and every field empty, which
    // gives a blank line.
    append({});
}

void VerbaleRows::addSection(const QString &title)
{
    // Each wrapped line of the title becomes its own row with Tipo "sezione". Each one therefore
    // prints in the section band, with that band's rule under it.
    for (const QString &line : wrappedLines(m_measure, title, sectionFont(), bandWidthUm))
        append({{QStringLiteral("Tipo"), QStringLiteral("sezione")}, {QStringLiteral("Sezione"), line}});
}

void VerbaleRows::addEveningNotices(const QString &title, const QString &organiser, const QString &place,
                                    const QString &dates, const QString &prefecture, const QString &town,
                                    const QString &officer)
{
    // The place is the only notice left out when empty. Every other notice prints "-" instead.
    addEntry(QStringLiteral("Serata"), orDash(title));
    addEntry(QStringLiteral("Organizzatore"), orDash(organiser));
    if (!place.isEmpty())
        addEntry(QStringLiteral("Luogo"), place);
    addEntry(QStringLiteral("Date"), orDash(dates));
    addEntry(QStringLiteral("Comunicazioni"), QStringLiteral("prefettura: %1; comune: %2").arg(orDash(prefecture), orDash(town)));
    addEntry(QStringLiteral("Funzionario"), orDash(officer));
}

// The order is fixed: dates, place and notes, then the cards and takings (only when withCards),
// the prize plan, and the numbers drawn and taken back. After those come the awards, tie-breaks
// and verifications.
void VerbaleRows::addGame(const game::VerbaleData &data, bool withCards)
{
    const QString none = QStringLiteral("-");
    addEntry(QStringLiteral("Data"), data.started.isValid()
                                         ? QStringLiteral("%1, inizio alle %2")
                                               .arg(dayText(data.started), data.started.toString(QStringLiteral("HH:mm")))
                                         : none);
    addEntry(QStringLiteral("Fine"), data.ended.isValid() ? data.ended.toString(QStringLiteral("HH:mm"))
                                                          : QStringLiteral("la partita non è conclusa"));
    // Within an evening's record a game says its place and notes only when
    // the console gave them: the evening's place is said once above.
    if (withCards || !data.place.trimmed().isEmpty())
        addEntry(QStringLiteral("Luogo"), orDash(data.place));
    if (withCards || !data.notes.trimmed().isEmpty())
        addEntry(QStringLiteral("Note"), orDash(data.notes));
    // A game that belongs to an evening carries the cards sold. This decides whether the cards are
    // labelled as printed or as in play, and whether the sales lines appear at all.
    const bool evening = !data.cardsSold.isEmpty();
    if (withCards) {
        addEntry(QStringLiteral("Archivio delle cartelle"), data.storeFileName);
        addEntry(QStringLiteral("SHA-256 dell'archivio"), data.storeSha256);
        addEntry(evening ? QStringLiteral("Cartelle stampate") : QStringLiteral("Cartelle in gioco"), data.cardsInPlay);
        if (evening) {
            addEntry(QStringLiteral("Cartelle vendute"), data.cardsSold);
            QString voided = data.cardsVoid;
            // Without a valid closing time, the void cards text is printed exactly as given.
            if (data.salesClosed.isValid()) {
                voided += QStringLiteral(", annullate alla chiusura delle vendite, il %1 alle %2")
                              .arg(dayText(data.salesClosed), data.salesClosed.toString(QStringLiteral("HH:mm")));
            }
            addEntry(QStringLiteral("Cartelle annullate"), voided);
            addEntry(QStringLiteral("Prezzo delle cartelle"), data.prices);
            addEntry(QStringLiteral("Incasso"), game::euroText(data.takingsCents));
        }
    }
    addEntry(QStringLiteral("Premi in gioco"), data.prizesInPlay);
    // A plan line gets its own entry only when it has goods or a value. Otherwise prizesInPlay
    // already says all there is.
    for (const game::VerbaleData::PlanLine &line : data.plan) {
        if (!line.goods.isEmpty() || line.valueCents > 0)
            addEntry(QString(), planLineWithGoods(line));
    }
    if (data.totalValueCents > 0)
        addEntry(QStringLiteral("Valore dei premi"), game::euroText(data.totalValueCents));
    if (data.repeatWins)
        addEntry(QString(), QStringLiteral("Una cartella può vincere più premi della stessa categoria, con righe diverse"));

    addBlank();
    QString summary = QStringLiteral("nessun numero");
    // The summary spans from the first draw's time to the last's, so the numbers must be in the
    // order drawn.
    if (!data.numbers.isEmpty()) {
        summary = QStringLiteral("%1, %2")
                      .arg(game::countText(data.numbers.size(), QStringLiteral("numero"), QStringLiteral("numeri"), QString()),
                           game::timeSpanText(timeText(data.numbers.first().time), timeText(data.numbers.last().time)));
    }
    addEntry(QStringLiteral("Numeri estratti"), summary);
    // Numbers are printed four to a row, so ten numbers give rows of 4, 4 and 2, the last row
    // filling only Colonna1 and Colonna2. The draw index and the number are padded to two
    // characters so the columns line up in Courier New. The fifth draw of 37 prints as " 5. 37
    // 21:04:11".
    for (qsizetype first = 0; first < data.numbers.size(); first += numberColumns) {
        QHash<QString, QString> row;
        for (qsizetype i = first; i < std::min(first + numberColumns, data.numbers.size()); ++i) {
            row.insert(QStringLiteral("Colonna%1").arg(i - first + 1),
                       QStringLiteral("%1. %2   %3")
                           .arg(QString::number(i + 1).rightJustified(2), QString::number(data.numbers.at(i).number).rightJustified(2),
                                timeText(data.numbers.at(i).time)));
        }
        append(row);
    }
    if (!data.undone.isEmpty()) {
        addBlank();
        addEntry(QStringLiteral("Numeri annullati"), QString());
        for (const game::VerbaleData::Undone &undone : data.undone) {
            // The time of drawing is added only when it is known. The time of taking back is
            // always shown.
            const QString drawn = undone.drawn.isValid() ? QStringLiteral(", estratto alle %1").arg(timeText(undone.drawn))
                                                         : QString();
            addEntry(QString(), QStringLiteral("%1 (estrazione n. %2)%3, annullato alle %4")
                                    .arg(QString::number(undone.number), QString::number(undone.extraction), drawn,
                                         timeText(undone.undone)));
        }
    }

    addBlank();
    // "Premi" gets "-" only when there are neither awards nor lines for prizes not awarded.
    // Otherwise the heading stands alone above them.
    addEntry(QStringLiteral("Premi"), data.awards.isEmpty() && data.notAwarded.isEmpty() ? none : QString());
    for (const game::VerbaleData::AwardLine &award : data.awards) {
        QStringList winners;
        for (const game::VerbaleData::Winner &winner : award.winners)
            winners.append(winnerText(winner, award));
        // With several winners the prize is marked as split. The value line then adds each card's
        // share and any remainder left over.
        QString cards = winners.size() == 1 ? QStringLiteral("cartella %1").arg(winners.first())
                                            : QStringLiteral("cartelle %1 (premio diviso)").arg(winners.join(QStringLiteral(", ")));
        if (award.byTieBreak)
            cards += QStringLiteral(", allo spareggio");
        QString text = QStringLiteral("con il numero %1 (estrazione n. %2): %3")
                           .arg(QString::number(award.number), QString::number(award.extraction), cards);
        if (!award.goods.isEmpty())
            text += QStringLiteral("; premio: ") + award.goods;
        if (award.valueCents > 0) {
            text += QStringLiteral("; valore %1").arg(game::euroText(award.valueCents));
            if (award.winners.size() > 1) {
                text += QStringLiteral(", %1 a cartella").arg(game::euroText(award.shareCents));
                if (award.remainderCents > 0)
                    text += QStringLiteral(", resto %1").arg(game::euroText(award.remainderCents));
            }
        }
        addEntry(award.title, text);
    }
    // Lines for prizes not awarded follow the awards without a heading of their own.
    for (const QString &line : data.notAwarded)
        addEntry(QString(), line);

    if (!data.tieBreaks.isEmpty()) {
        addBlank();
        addEntry(QStringLiteral("Spareggi"), QString());
        for (const game::VerbaleData::TieBreakLine &tie : data.tieBreaks) {
            QStringList draws;
            // numbers is read at each index of cards, so it must have at least as many entries as
            // cards.
            for (qsizetype i = 0; i < tie.cards.size(); ++i)
                draws.append(QStringLiteral("cartella %1: %2").arg(QString::number(tie.cards.at(i)), QString::number(tie.numbers.at(i))));
            QStringList winners;
            for (game::CardId winner : tie.winners)
                winners.append(QString::number(winner));
            addEntry(QString(), QStringLiteral("%1 (estrazione n. %2): %3; %4 %5")
                                    .arg(tie.award, QString::number(tie.extraction), draws.join(QStringLiteral(", ")),
                                         winners.size() == 1 ? QStringLiteral("vince la") : QStringLiteral("vincono le"),
                                         game::listText(winners)));
        }
    }

    if (!data.verifications.isEmpty()) {
        addBlank();
        addEntry(QStringLiteral("Verifiche"), QString());
        for (const game::VerbaleData::VerificationLine &verification : data.verifications) {
            const QString head = QStringLiteral("%1 - cartella %2, %3: ")
                                     .arg(timeText(verification.time), QString::number(verification.card), verification.prize);
            // A voided verification says who voided it and what the earlier verdict was, so
            // neither is lost from the record.
            addEntry(QString(), verification.voided
                                    ? head + QStringLiteral("VERIFICA ANNULLATA, %1 (il verdetto dato prima era: %2)")
                                                 .arg(verification.voidedBy, verification.text)
                                    : head + verification.text);
        }
    }
}

// The order is: a blank line, the "Firme" heading, three blank lines for room to sign, the row
// that draws the lines, and then the names under them. The left side always reads
// "l'organizzatore". The right side is empty without an officer.
void VerbaleRows::addSignatures(const QString &organiser, const QString &officer, bool withOfficer)
{
    addBlank();
    addEntry(QStringLiteral("Firme"), QString());
    for (int line = 0; line < signatureSpaceLines; ++line)
        addBlank();
    // "firme" draws both lines and "firma" draws only the left one. The rows that follow fill the
    // detail band's signature boxes, which sit under those lines.
    append({{QStringLiteral("Tipo"), withOfficer ? QStringLiteral("firme") : QStringLiteral("firma")}});
    QStringList left{QStringLiteral("l'organizzatore")};
    left += organiser.trimmed().isEmpty() ? QStringList() : wrappedLines(m_measure, organiser.trimmed(), textFont(), signatureWidthUm);
    QStringList right;
    if (withOfficer) {
        right.append(QStringLiteral("il funzionario"));
        if (!officer.trimmed().isEmpty())
            right += wrappedLines(m_measure, officer.trimmed(), textFont(), signatureWidthUm);
    }
    // The names are wrapped to the 80 mm width of the signature boxes, so the roles and any long
    // names stay under their lines.
    appendColumns({{QStringLiteral("FirmaSinistra"), left}, {QStringLiteral("FirmaDestra"), right}});
}

report::Layout verbaleSheetLayout(const QString &subtitleText)
{
    report::Layout layout;
    layout.documentName = QStringLiteral("Verbale di estrazione");
    layout.marginLeftUm = layout.marginTopUm = layout.marginBottomUm = marginUm;

    report::Band &header = layout.header;
    header.heightUm = 20000;
    // Within the 20 mm header, the title runs from 2 mm to 12 mm and the subtitle from 11.5 mm to
    // 16 mm. A 0.3 mm rule sits at 17.5 mm.
    Element title = text("TitoloVerbale", ElementKind::Label, {0, 2000, bandWidthUm, 10000},
                         font("Trebuchet MS", 20, true));
    title.text = QStringLiteral("VERBALE DI ESTRAZIONE");
    header.elements.append(title);
    Element subtitle = text("SottotitoloVerbale", ElementKind::Label, {0, 11500, bandWidthUm, 4500},
                            font("Tahoma", 9, false, true));
    subtitle.text = subtitleText;
    header.elements.append(subtitle);
    header.elements.append(shape("LineaVerbale", ElementKind::Rectangle, {0, 17500, bandWidthUm, 300}, true));

    report::Band &detail = layout.detail;
    detail.heightUm = lineHeightUm;
    // One detail band holds every field's element: heading, text, the four number columns and both
    // signature boxes. Each row sets only one group of fields and the rest print empty, even
    // though the number columns overlap the heading and text boxes.
    Element heading = text("Voce", ElementKind::DataText, {0, textTopUm, headingWidthUm, textHeightUm},
                           headingFont(), HAlign::Left);
    heading.field = QStringLiteral("Voce");
    detail.elements.append(heading);
    Element body = text("Testo", ElementKind::DataText, {textLeftUm, textTopUm, textWidthUm, textHeightUm},
                        textFont(), HAlign::Left);
    body.field = QStringLiteral("Testo");
    detail.elements.append(body);
    for (int column = 0; column < numberColumns; ++column) {
        const QString name = QStringLiteral("Colonna%1").arg(column + 1);
        Element number = text(name, ElementKind::DataText,
                              {column * numberColumnWidthUm, textTopUm, numberColumnWidthUm, textHeightUm},
                              font("Courier New", 10), HAlign::Left);
        number.field = name;
        detail.elements.append(number);
    }
    // The left signature box starts at 0 and the right one at 110 mm, under the lines drawn by the
    // signature bands.
    for (const auto &[name, left] : {std::pair{"FirmaSinistra", 0}, std::pair{"FirmaDestra", signatureRightUm}}) {
        Element under = text(name, ElementKind::DataText, {left, textTopUm, signatureWidthUm, textHeightUm}, textFont());
        under.field = QString::fromLatin1(name);
        detail.elements.append(under);
    }

    report::Band section;
    section.heightUm = lineHeightUm;
    // The section title fills 0.3 mm to 5.3 mm, and its 0.2 mm rule sits at 5.4 mm, near the
    // bottom of the 5.8 mm band.
    Element sectionTitle = text("Sezione", ElementKind::DataText, {0, 300, bandWidthUm, 5000}, sectionFont(), HAlign::Left);
    sectionTitle.field = QStringLiteral("Sezione");
    section.elements.append(sectionTitle);
    section.elements.append(shape("LineaSezione", ElementKind::Rectangle, {0, 5400, bandWidthUm, 200}, true));

    // The lines to sign on, at the bottom of the band, over what the next
    // line says of who signs.
    report::Band twoSignatures;
    twoSignatures.heightUm = lineHeightUm;
    twoSignatures.elements.append(shape("LineaFirmaSinistra", ElementKind::Rectangle, {0, 5400, signatureWidthUm, 200}, true));
    twoSignatures.elements.append(shape("LineaFirmaDestra", ElementKind::Rectangle, {signatureRightUm, 5400, signatureWidthUm, 200}, true));
    report::Band oneSignature;
    oneSignature.heightUm = lineHeightUm;
    oneSignature.elements.append(shape("LineaFirmaSinistra", ElementKind::Rectangle, {0, 5400, signatureWidthUm, 200}, true));

    layout.detailVersions = {section, twoSignatures, oneSignature};
    layout.versionField = QStringLiteral("Tipo");
    // Any other Tipo value, including the empty or absent Tipo of ordinary rows, gets the plain
    // detail band.
    layout.versionFor = [](const QString &kind) {
        if (kind == u"sezione")
            return sectionVersion;
        if (kind == u"firme")
            return twoSignaturesVersion;
        if (kind == u"firma")
            return oneSignatureVersion;
        return lineVersion;
    };

    // The footer is the card sheet's printed footer, here with "Verbale" as its name.
    layout.footer = build::printedFooter(QStringLiteral("Verbale"));
    return layout;
}

report::RunFactory verbaleSheetRuns(std::shared_ptr<const VerbaleRows> rows)
{
    // The layout is built once, when the factory is made, from the rows' subtitle. The lambda
    // captures the shared pointer, so the rows stay alive for every run, and each run is given
    // only the raw pointer.
    return [rows, layout = verbaleSheetLayout(rows->subtitle())] {
        return std::make_unique<report::ReportRun>(layout, rows.get());
    };
}

} // namespace sheets
