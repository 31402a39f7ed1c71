#include "sheets/verbalesheet.h"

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

VerbaleRows::VerbaleRows(const VerbaleData &data)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QString none = QStringLiteral("-");
    add(QStringLiteral("Data"), data.started.isValid()
                                    ? QStringLiteral("%1, inizio alle %2")
                                          .arg(italian.toString(data.started.date(), QLocale::LongFormat),
                                               data.started.toString(QStringLiteral("HH:mm")))
                                    : none);
    addWrapped(QStringLiteral("Luogo"), data.place.trimmed().isEmpty() ? none : data.place.trimmed());
    addWrapped(QStringLiteral("Note"), data.notes.trimmed().isEmpty() ? none : data.notes.trimmed());
    addWrapped(QStringLiteral("Archivio delle cartelle"), data.storeFileName);
    add(QStringLiteral("SHA-256 dell'archivio"), data.storeSha256);
    addWrapped(QStringLiteral("Cartelle in gioco"), data.cardsInPlay);
    addWrapped(QStringLiteral("Premi in gioco"), data.prizesInPlay);

    add({}, {});
    QString summary = QStringLiteral("nessun numero");
    if (!data.numbers.isEmpty()) {
        summary = QStringLiteral("%1 numer%2, dalle %3 alle %4")
                      .arg(data.numbers.size())
                      .arg(data.numbers.size() == 1 ? QStringLiteral("o") : QStringLiteral("i"))
                      .arg(timeText(data.numbers.first().time), timeText(data.numbers.last().time));
    }
    add(QStringLiteral("Numeri estratti"), summary);
    for (qsizetype first = 0; first < data.numbers.size(); first += numberColumns) {
        QStringList row{QString(), QString()};
        for (qsizetype i = first; i < first + numberColumns; ++i) {
            row.append(i < data.numbers.size()
                           ? QStringLiteral("%1. %2   %3")
                                 .arg(i + 1, 2)
                                 .arg(data.numbers.at(i).number, 2)
                                 .arg(timeText(data.numbers.at(i).time))
                           : QString());
        }
        m_rows.append(row);
    }

    add({}, {});
    add(QStringLiteral("Premi"), data.prizes.isEmpty() ? none : QString());
    for (const VerbaleData::PrizeLine &prize : data.prizes) {
        if (prize.extraction == 0) {
            add(prize.prize, QStringLiteral("non assegnato"));
            continue;
        }
        const QString cards = prize.winners.size() == 1
                                  ? QStringLiteral("cartella %1").arg(prize.winners.first())
                                  : QStringLiteral("cartelle %1 (premio diviso)")
                                        .arg(prize.winners.join(QStringLiteral(", ")));
        addWrapped(prize.prize, QStringLiteral("con il numero %1 (estrazione n. %2): %3")
                                    .arg(prize.number).arg(prize.extraction).arg(cards));
    }

    if (!data.verifications.isEmpty()) {
        add({}, {});
        add(QStringLiteral("Verifiche"), QString());
        for (const QString &verification : data.verifications)
            addWrapped(QString(), verification);
    }

    add({}, {});
    add({}, {});
    add(QStringLiteral("Firme"), QStringLiteral("______________________          ______________________"));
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
