#include "sheets/verbalesheet.h"

#include "game/plan.h"
#include "game/wording.h"
#include "report/textshaper.h"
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

// Band coordinates in thousandths of a millimetre.
constexpr int marginUm = 10000;
constexpr int bandWidthUm = 190000;
constexpr int headingWidthUm = 44000;
constexpr int textLeftUm = 46000;
constexpr int textWidthUm = bandWidthUm - textLeftUm;
constexpr int numberColumns = 4;
constexpr int numberColumnWidthUm = bandWidthUm / numberColumns;
constexpr int lineHeightUm = 5800;

const QStringList &fieldNames()
{
    static const QStringList names = {QStringLiteral("Voce"), QStringLiteral("Testo"),
                                      QStringLiteral("Colonna1"), QStringLiteral("Colonna2"),
                                      QStringLiteral("Colonna3"), QStringLiteral("Colonna4")};
    return names;
}

report::FontStyle textFont()
{
    return font("Tahoma", 10);
}

report::FontStyle headingFont()
{
    return font("Tahoma", 10, true);
}

QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

VerbaleRows::VerbaleRows(const game::VerbaleData &data)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QString none = QStringLiteral("-");
    const auto optional = [&none](const QString &text) { return text.trimmed().isEmpty() ? none : text.trimmed(); };
    if (!data.eveningTitle.isEmpty() || data.gameNumber > 0) {
        addWrapped(QStringLiteral("Serata"), optional(data.eveningTitle));
        add(QStringLiteral("Partita"), QStringLiteral("n. %1").arg(QString::number(data.gameNumber)));
        addWrapped(QStringLiteral("Organizzatore"), optional(data.organiser));
        addWrapped(QStringLiteral("Date"), optional(data.dates));
        addWrapped(QStringLiteral("Comunicazioni"),
                   QStringLiteral("prefettura: %1; comune: %2").arg(optional(data.prefectureNotice), optional(data.townNotice)));
        addWrapped(QStringLiteral("Funzionario"), optional(data.officer));
    }
    add(QStringLiteral("Data"), data.started.isValid()
                                    ? QStringLiteral("%1, inizio alle %2")
                                          .arg(italian.toString(data.started.date(), QLocale::LongFormat),
                                               data.started.toString(QStringLiteral("HH:mm")))
                                    : none);
    if (data.ended.isValid())
        add(QStringLiteral("Fine"), data.ended.toString(QStringLiteral("HH:mm")));
    addWrapped(QStringLiteral("Luogo"), optional(data.place));
    addWrapped(QStringLiteral("Note"), optional(data.notes));
    addWrapped(QStringLiteral("Archivio delle cartelle"), data.storeFileName);
    add(QStringLiteral("SHA-256 dell'archivio"), data.storeSha256);
    addWrapped(QStringLiteral("Cartelle in gioco"), data.cardsInPlay);
    if (!data.cardsSold.isEmpty()) {
        addWrapped(QStringLiteral("Cartelle vendute"), data.cardsSold);
        addWrapped(QStringLiteral("Cartelle annullate"), data.cardsVoid);
    }
    addWrapped(QStringLiteral("Premi in gioco"), data.prizesInPlay);
    for (const game::VerbaleData::PlanLine &line : data.plan) {
        if (line.goods.isEmpty() && line.valueCents == 0)
            continue;
        QString text = line.awards == 1 ? game::prizeName(line.prize)
                                        : QStringLiteral("%1 %2").arg(QString::number(line.awards),
                                                                      game::capitalised(game::prizePlural(line.prize)));
        if (!line.goods.isEmpty())
            text += QStringLiteral(": ") + line.goods;
        if (line.valueCents > 0)
            text += QStringLiteral(", %1%2").arg(game::euroText(line.valueCents),
                                                 line.awards == 1 ? QString() : QStringLiteral(" ciascuno"));
        addWrapped(QString(), text);
    }
    if (data.totalValueCents > 0)
        add(QStringLiteral("Valore dei premi"), game::euroText(data.totalValueCents));
    if (data.repeatWins)
        addWrapped(QString(), QStringLiteral("Una cartella può vincere più premi della stessa categoria, con righe diverse"));

    add({}, {});
    QString summary = QStringLiteral("nessun numero");
    if (!data.numbers.isEmpty()) {
        summary = QStringLiteral("%1, dalle %2 alle %3")
                      .arg(game::countText(data.numbers.size(), QStringLiteral("numero"), QStringLiteral("numeri"), QString()),
                           timeText(data.numbers.first().time), timeText(data.numbers.last().time));
    }
    add(QStringLiteral("Numeri estratti"), summary);
    for (qsizetype first = 0; first < data.numbers.size(); first += numberColumns) {
        QStringList row{QString(), QString()};
        for (qsizetype i = first; i < first + numberColumns; ++i) {
            row.append(i < data.numbers.size()
                           ? QStringLiteral("%1. %2   %3")
                                 .arg(QString::number(i + 1).rightJustified(2),
                                      QString::number(data.numbers.at(i).number).rightJustified(2),
                                      timeText(data.numbers.at(i).time))
                           : QString());
        }
        m_rows.append(row);
    }
    if (!data.undone.isEmpty()) {
        add({}, {});
        add(QStringLiteral("Numeri annullati"), QString());
        for (const game::VerbaleData::Undone &undone : data.undone) {
            const QString drawn = undone.drawn.isValid()
                                      ? QStringLiteral(", estratto alle %1").arg(timeText(undone.drawn))
                                      : QString();
            addWrapped(QString(), QStringLiteral("%1 (estrazione n. %2)%3, annullato alle %4")
                                      .arg(QString::number(undone.number), QString::number(undone.extraction), drawn,
                                           timeText(undone.undone)));
        }
    }

    add({}, {});
    add(QStringLiteral("Premi"), data.awards.isEmpty() && data.notAwarded.isEmpty() ? none : QString());
    for (const game::VerbaleData::AwardLine &award : data.awards) {
        QStringList winners;
        for (const game::VerbaleData::Winner &winner : award.winners) {
            winners.append(winner.row >= 0 ? QStringLiteral("%1 (%2 riga)").arg(QString::number(winner.card), game::rowOrdinal(winner.row))
                                           : QString::number(winner.card));
        }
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
        addWrapped(award.title, text);
    }
    for (const QString &line : data.notAwarded)
        addWrapped(QString(), line);

    if (!data.tieBreaks.isEmpty()) {
        add({}, {});
        add(QStringLiteral("Spareggi"), QString());
        for (const game::VerbaleData::TieBreakLine &tie : data.tieBreaks) {
            QStringList draws;
            for (qsizetype i = 0; i < tie.cards.size(); ++i)
                draws.append(QStringLiteral("cartella %1: %2").arg(QString::number(tie.cards.at(i)), QString::number(tie.numbers.at(i))));
            QStringList winners;
            for (game::CardId winner : tie.winners)
                winners.append(QString::number(winner));
            addWrapped(QString(), QStringLiteral("%1 (estrazione n. %2): %3; %4 %5")
                                      .arg(tie.award, QString::number(tie.extraction), draws.join(QStringLiteral(", ")),
                                           winners.size() == 1 ? QStringLiteral("vince la") : QStringLiteral("vincono le"),
                                           game::listText(winners)));
        }
    }

    if (!data.verifications.isEmpty()) {
        add({}, {});
        add(QStringLiteral("Verifiche"), QString());
        for (const game::VerbaleData::VerificationLine &verification : data.verifications) {
            const QString head = QStringLiteral("%1 - cartella %2, %3: ")
                                     .arg(timeText(verification.time), QString::number(verification.card), verification.prize);
            addWrapped(QString(), verification.voided
                                      ? head + QStringLiteral("VERIFICA ANNULLATA, %1 (il verdetto dato prima era: %2)")
                                                   .arg(verification.voidedBy, verification.text)
                                      : head + verification.text);
        }
    }

    add({}, {});
    add({}, {});
    add(QStringLiteral("Firme"), QStringLiteral("______________________          ______________________"));
    if (!data.officer.isEmpty() || data.gameNumber > 0)
        add(QString(), QStringLiteral("l'organizzatore                                   il funzionario"));
}

void VerbaleRows::add(const QString &heading, const QString &text)
{
    m_rows.append({heading, text, {}, {}, {}, {}});
}

void VerbaleRows::addWrapped(const QString &heading, const QString &text)
{
    // The text column holds one line per band: break the text between words
    // where it would pass the column, and each line of a note where it ends.
    report::TextShaper measure;
    const qreal widthMm = textWidthUm / 1000.0;
    QString pendingHeading = heading;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && measure.widthMm(textFont(), longer) > widthMm) {
                add(pendingHeading, line);
                pendingHeading.clear();
                line = word;
            } else {
                line = longer;
            }
        }
        add(pendingHeading, line);
        pendingHeading.clear();
    }
}

int VerbaleRows::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < fieldNames().size(); ++i) {
        if (fieldNames().at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString VerbaleRows::text(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldNames().size())
        return {};
    return m_rows.at(row).at(field);
}

report::Layout verbaleSheetLayout()
{
    report::Layout layout;
    layout.documentName = QStringLiteral("Verbale di estrazione");
    layout.marginLeftUm = layout.marginTopUm = layout.marginBottomUm = marginUm;

    report::Band &header = layout.header;
    header.heightUm = 20000;
    Element title = text("TitoloVerbale", ElementKind::Label, {0, 2000, bandWidthUm, 10000},
                         font("Trebuchet MS", 20, true));
    title.text = QStringLiteral("VERBALE DI ESTRAZIONE");
    header.elements.append(title);
    Element subtitle = text("SottotitoloVerbale", ElementKind::Label, {0, 11500, bandWidthUm, 4500},
                            font("Tahoma", 9, false, true));
    subtitle.text = QStringLiteral("Tombola: numeri estratti e premi assegnati");
    header.elements.append(subtitle);
    header.elements.append(shape("LineaVerbale", ElementKind::Rectangle, {0, 17500, bandWidthUm, 300}, true));

    report::Band &detail = layout.detail;
    detail.heightUm = lineHeightUm;
    Element heading = text("Voce", ElementKind::DataText, {0, 700, headingWidthUm, 4600},
                           headingFont(), HAlign::Left);
    heading.field = QStringLiteral("Voce");
    detail.elements.append(heading);
    Element body = text("Testo", ElementKind::DataText, {textLeftUm, 700, textWidthUm, 4600},
                        textFont(), HAlign::Left);
    body.field = QStringLiteral("Testo");
    detail.elements.append(body);
    for (int column = 0; column < numberColumns; ++column) {
        const QString name = QStringLiteral("Colonna%1").arg(column + 1);
        Element number = text(name, ElementKind::DataText,
                              {column * numberColumnWidthUm, 700, numberColumnWidthUm, 4600},
                              font("Courier New", 10), HAlign::Left);
        number.field = name;
        detail.elements.append(number);
    }

    report::Band &footer = layout.footer;
    footer.heightUm = 8731;
    const report::FontStyle footerFont = font("Trebuchet MS", 10, false, true, false, QColor(51, 51, 51));
    Element printedOn = text("StampatoVerbale", ElementKind::Label, {0, 1852, 19473, 4445},
                             footerFont, HAlign::Left);
    printedOn.text = QStringLiteral("Stampato il ");
    footer.elements.append(printedOn);
    Element dateTime = text("DataVerbale", ElementKind::SystemValue, {21000, 1852, 33401, 4445},
                            footerFont, HAlign::Left);
    dateTime.systemValue = report::SystemValueKind::PrintDateTime;
    footer.elements.append(dateTime);
    Element pageSet = text("PaginaVerbale", ElementKind::SystemValue, {165000, 1852, 25000, 4498},
                           footerFont, HAlign::Left);
    pageSet.systemValue = report::SystemValueKind::PageSetDescription;
    footer.elements.append(pageSet);
    return layout;
}

report::RunFactory verbaleSheetRuns(std::shared_ptr<const VerbaleRows> rows)
{
    return [rows, layout = verbaleSheetLayout()] { return std::make_unique<report::ReportRun>(layout, rows.get()); };
}

} // namespace sheets
