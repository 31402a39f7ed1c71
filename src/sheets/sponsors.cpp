/*
 * Reads, checks and writes a sponsor plan and decides which sponsor's strip each card carries.
 * loadSponsorPlan reads the sponsors' JSON file beside the store, loads each logo and rejects a
 * plan with overlapping card ranges, a negative share or a strip line too wide for its box;
 * saveSponsorPlan writes the same keys back. SponsorPlan parses its ranges and builds its share
 * cycle lazily in prepare; sponsorFor gives a card to the sponsor whose range holds it, otherwise
 * to the cycle of shares. sponsorCounts groups cards by that answer for the report.
 */
#include "sheets/sponsors.h"

#include "base/failure.h"
#include "base/inputfile.h"
#include "base/outputfile.h"
#include "report/textshaper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace sheets {

namespace {

// Logos are read for print: 600 dots per inch over their box leave the
// large-print card, where the box is twice as large, at 300.
constexpr qreal logoDotsPerMm = 600 / 25.4;
// largestFittingPoints gives up below 5 points and returns 0.
constexpr qreal smallestPoints = 5;
// The sponsors' file lists names, lines and logo files: even a placemat of
// dozens of shops is a few kilobytes.
constexpr qint64 largestSponsorFile = 1024 * 1024;

// The JSON keys, shared by loadSponsorPlan and saveSponsorPlan so both read and write the same
// names.
const char *const keyName = "nome";
const char *const keyLogo = "logo";
const char *const keyBusiness = "attivita";
const char *const keyContact = "contatti";
const char *const keyWeb = "sito";
const char *const keyBusinessPoints = "corpoAttivita";
const char *const keyContactPoints = "corpoContatti";
const char *const keyWebPoints = "corpoSito";
const char *const keyCards = "cartelle";
const char *const keyShare = "quota";

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

report::FontStyle stripFont(qreal points, bool underline = false)
{
    return report::FontStyle{QStringLiteral("Tahoma"), points, true, false, underline, Qt::black};
}

} // namespace

// Splits on commas and reads each part as one card or a first-last pair, spaces allowed: "1-200,
// 401-450" gives 1-200 and 401-450, "7" gives 7-7. Blank text gives no ranges; an empty part, as
// after a trailing comma, a 0 or a reversed pair such as "30-12" throws.
QList<CardRange> parseCardRanges(const QString &text)
{
    QList<CardRange> ranges;
    // At most nine digits, so every number fits an int.
    static const QRegularExpression range(QStringLiteral("^\\s*(\\d{1,9})\\s*(?:-\\s*(\\d{1,9})\\s*)?$"));
    if (text.trimmed().isEmpty())
        return ranges;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = range.match(part);
        if (!match.hasMatch()) {
            throw Failure(QStringLiteral("\"%1\" non è un intervallo di cartelle: si scrive per esempio "
                                         "\"1-200, 401-450\"")
                              .arg(part.trimmed()));
        }
        const int first = match.captured(1).toInt();
        const int last = match.captured(2).isEmpty() ? first : match.captured(2).toInt();
        if (first < 1 || last < first) {
            throw Failure(QStringLiteral("\"%1\" non è un intervallo di cartelle: la prima è la 1 e "
                                         "l'intervallo va dalla minore alla maggiore")
                              .arg(part.trimmed()));
        }
        ranges.append(CardRange{first, last});
    }
    return ranges;
}

// Expects cards sorted ascending and joins runs of consecutive numbers: 1, 2, 3, 5, 7, 8 gives
// "1-3, 5, 7-8"; an empty list gives an empty string.
QString cardRangesText(const QList<int> &sortedCards)
{
    QStringList parts;
    for (qsizetype i = 0; i < sortedCards.size();) {
        qsizetype j = i;
        while (j + 1 < sortedCards.size() && sortedCards.at(j + 1) == sortedCards.at(j) + 1)
            ++j;
        parts.append(j == i ? QString::number(sortedCards.at(i))
                            : QStringLiteral("%1-%2").arg(sortedCards.at(i)).arg(sortedCards.at(j)));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// Clears the cache first so the ranges are parsed again from the sponsors as they stand now, then
// throws on the first negative share or the first card given twice.
void SponsorPlan::check() const
{
    m_prepared = false;
    prepare();
    for (qsizetype a = 0; a < sponsors.size(); ++a) {
        if (sponsors.at(a).share < 0) {
            throw Failure(QStringLiteral("La quota di \"%1\" non può essere negativa")
                              .arg(sponsors.at(a).name));
        }
        // Each pair of sponsors is compared once, b from a on; within one sponsor j starts after i
        // so a range is not compared with itself. Two ranges meet when each starts before the
        // other ends, and the card named is the first they share: 1-100 against 50-60 reports 50.
        for (qsizetype b = a; b < sponsors.size(); ++b) {
            for (qsizetype i = 0; i < m_ranges.at(a).size(); ++i) {
                for (qsizetype j = a == b ? i + 1 : 0; j < m_ranges.at(b).size(); ++j) {
                    const CardRange &one = m_ranges.at(a).at(i);
                    const CardRange &other = m_ranges.at(b).at(j);
                    if (one.first <= other.last && other.first <= one.last) {
                        const int card = std::max(one.first, other.first);
                        throw Failure(a == b
                            ? QStringLiteral("La cartella %1 è data due volte a \"%2\"")
                                  .arg(card).arg(sponsors.at(a).name)
                            : QStringLiteral("La cartella %1 è data sia a \"%2\" sia a \"%3\"")
                                  .arg(card).arg(sponsors.at(a).name, sponsors.at(b).name));
                    }
                }
            }
        }
    }
}

// Builds the parsed ranges and the share cycle and marks them ready; they are rebuilt only while
// m_prepared is false, which check sets.
void SponsorPlan::prepare() const
{
    if (m_prepared)
        return;
    m_ranges.clear();
    m_cycle.clear();
    for (const Sponsor &sponsor : sponsors)
        m_ranges.append(parseCardRanges(sponsor.cards));

    // The shares go round in a cycle as short as their proportions allow,
    // each sponsor spread evenly over it (the smooth weighted round robin),
    // so that any run of cards, however short, is shared as asked.
    int divisor = 0;
    // The gcd of the shares shortens the cycle: shares 20 and 10 give divisor 10, weights 2 and 1
    // and a cycle of three slots. Negative shares count as 0, and if every share is 0 the cycle
    // stays empty.
    for (const Sponsor &sponsor : sponsors)
        divisor = std::gcd(divisor, std::max(0, sponsor.share));
    if (divisor > 0) {
        QList<int> weights;
        int total = 0;
        for (const Sponsor &sponsor : sponsors) {
            weights.append(std::max(0, sponsor.share) / divisor);
            total += weights.last();
        }
        QList<int> current(weights.size(), 0);
        // In each slot every weight is added to its counter, the largest counter wins (the
        // earliest on a tie) and loses the total. Weights 2 and 1: counters 2,1 pick A and become
        // -1,1; then 1,2 pick B, giving 1,-1; then 3,0 pick A, back to 0,0. The cycle is A, B, A.
        // A share of 0 never wins, since the counters sum to the total before each pick.
        for (int slot = 0; slot < total; ++slot) {
            int best = 0;
            for (qsizetype i = 0; i < weights.size(); ++i) {
                current[i] += weights.at(i);
                if (current.at(i) > current.at(best))
                    best = int(i);
            }
            current[best] -= total;
            m_cycle.append(best);
        }
    }
    m_prepared = true;
}

// A card in a sponsor's ranges goes to the first such sponsor in list order; any other card goes
// to cycle slot (card - 1) modulo the cycle length, counted by card number, so cards in ranges
// still use up their slots. With cycle A, B, A, card 4 goes to A. No cycle, or a card below 1,
// gives -1.
int SponsorPlan::sponsorFor(int card) const
{
    prepare();
    for (qsizetype i = 0; i < m_ranges.size(); ++i) {
        for (const CardRange &range : m_ranges.at(i)) {
            if (range.contains(card))
                return int(i);
        }
    }
    if (m_cycle.isEmpty() || card < 1)
        return -1;
    return m_cycle.at((card - 1) % m_cycle.size());
}

// The folder that holds the store file, where the sponsors' file and its logos are looked for.
QString eventFolder(const QString &storePath)
{
    return QFileInfo(storePath).absolutePath();
}

QImage readLogo(const QString &path, const QSizeF &boxMm)
{
    QImageReader reader(path);
    const QSize natural = reader.size();
    // The box in dots at 600 per inch: the 39.688 by 9.790 mm strip box asks for about 937 by 231.
    const QSize needed = (boxMm * logoDotsPerMm).toSize();
    // A reader that cannot tell the size leaves the image at whatever size it reads.
    if (natural.isValid()) {
        const QSize fitted = natural.scaled(needed, Qt::KeepAspectRatio);
        // Drawings have no size of their own; pictures are cut down to what
        // print needs, never blown up.
        if (reader.format() == "svg" || fitted.width() < natural.width())
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    // Any failure to read, including a missing file, throws with the reader's own message.
    if (image.isNull()) {
        throw Failure(QStringLiteral("Impossibile leggere il logo '%1': %2")
                          .arg(QDir::toNativeSeparators(path), reader.errorString()));
    }
    return image;
}

// A missing sponsors' file is not an error: the plan comes back with its folder and no sponsors.
SponsorPlan loadSponsorPlan(const QString &storePath)
{
    SponsorPlan plan;
    plan.folder = eventFolder(storePath);
    const QString path = QDir(plan.folder).filePath(QString::fromLatin1(sponsorFileName));
    if (!QFileInfo::exists(path))
        return plan;
    const QString shown = QDir::toNativeSeparators(path);
    QJsonParseError error;
    // The file is read with a 1 MiB limit before parsing; bad JSON or a top level that is not an
    // object throws, naming the file.
    const QJsonDocument document =
        QJsonDocument::fromJson(base::readSmallFile(path, largestSponsorFile, QStringLiteral("il file degli sponsor")),
                                &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw Failure(QStringLiteral("Il file degli sponsor '%1' è danneggiato: %2")
                          .arg(shown, error.errorString()));
    }
    // A missing sponsor array or missing keys read as empty: no text, share 0, and the point sizes
    // default to 10, 8 and 8.
    for (const QJsonValue &value : document.object().value(QStringLiteral("sponsor")).toArray()) {
        const QJsonObject object = value.toObject();
        Sponsor sponsor;
        sponsor.name = object.value(key(keyName)).toString();
        sponsor.logoFile = object.value(key(keyLogo)).toString();
        sponsor.businessLine = object.value(key(keyBusiness)).toString();
        sponsor.contactLine = object.value(key(keyContact)).toString();
        sponsor.webLink = object.value(key(keyWeb)).toString();
        sponsor.businessPoints = object.value(key(keyBusinessPoints)).toDouble(10);
        sponsor.contactPoints = object.value(key(keyContactPoints)).toDouble(8);
        sponsor.webPoints = object.value(key(keyWebPoints)).toDouble(8);
        sponsor.cards = object.value(key(keyCards)).toString();
        sponsor.share = object.value(key(keyShare)).toInt();
        if (!sponsor.logoFile.isEmpty()) {
            // Logos lie beside the file: a name, never a path elsewhere.
            const QString logoPath = QDir(plan.folder).filePath(QFileInfo(sponsor.logoFile).fileName());
            // Logos are read at load time, so an unreadable logo fails the whole load.
            sponsor.logo = readLogo(logoPath, QSizeF(39.688, 9.790));
        }
        plan.sponsors.append(sponsor);
    }
    // Overlaps, negative shares and lines too wide are all reported as one failure naming the
    // file; of the lines too wide, only the first of the first such sponsor is given.
    try {
        plan.check();
        for (const Sponsor &sponsor : std::as_const(plan.sponsors)) {
            const QStringList overflowing = overflowingLines(sponsor);
            if (!overflowing.isEmpty())
                throw Failure(overflowing.first());
        }
    } catch (const Failure &failure) {
        throw Failure(QStringLiteral("Gli sponsor di '%1' non si possono stampare: %2")
                          .arg(shown, failure.message()));
    }
    return plan;
}

void saveSponsorPlan(const SponsorPlan &plan)
{
    QJsonArray list;
    for (const Sponsor &sponsor : plan.sponsors) {
        QJsonObject object;
        object.insert(key(keyName), sponsor.name);
        // Only the logo's file name is written, matching loadSponsorPlan, which looks only beside
        // the file.
        object.insert(key(keyLogo), QFileInfo(sponsor.logoFile).fileName());
        object.insert(key(keyBusiness), sponsor.businessLine);
        object.insert(key(keyContact), sponsor.contactLine);
        object.insert(key(keyWeb), sponsor.webLink);
        object.insert(key(keyBusinessPoints), sponsor.businessPoints);
        object.insert(key(keyContactPoints), sponsor.contactPoints);
        object.insert(key(keyWebPoints), sponsor.webPoints);
        object.insert(key(keyCards), sponsor.cards);
        object.insert(key(keyShare), sponsor.share);
        list.append(object);
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("sponsor"), list}}).toJson();
    const QString path = QDir(plan.folder).filePath(QString::fromLatin1(sponsorFileName));
    // A short write throws with the device's error.
    base::writeOutputFile(path, [&bytes](QIODevice &out) {
        if (out.write(bytes) != bytes.size())
            throw Failure(QStringLiteral("Impossibile scrivere: %1").arg(out.errorString()));
        return true;
    });
}

// The strip's three lines, each in bold at the sponsor's size and with the width of its box in mm;
// the website is underlined. The order matches the names in overflowingLines.
QList<StripLine> stripLines(const Sponsor &sponsor)
{
    return {
        {QStringLiteral("ppMemo1"), sponsor.businessLine, stripFont(sponsor.businessPoints), 54.504},
        {QStringLiteral("ppLabel97"), sponsor.contactLine, stripFont(sponsor.contactPoints), 25.135},
        {QStringLiteral("ppLabel2"), sponsor.webLink, stripFont(sponsor.webPoints, true), 24.680},
    };
}

qreal stripLineWidthMm(const StripLine &line)
{
    report::TextShaper shaper;
    return shaper.widthMm(line.font, line.text);
}

qreal largestFittingPoints(const StripLine &line)
{
    report::TextShaper shaper;
    for (qreal points = line.font.pointSize; points >= smallestPoints; points -= 0.5) {
        report::FontStyle font = line.font;
        font.pointSize = points;
        if (shaper.widthMm(font, line.text) <= line.boxWidthMm)
            return points;
    }
    return 0;
}

// One message per line wider than its box, with both widths to a tenth of a millimetre; an empty
// list means the strip fits.
QStringList overflowingLines(const Sponsor &sponsor)
{
    static const char *const names[] = {"La prima riga", "La riga dei contatti", "Il sito"};
    QStringList messages;
    report::TextShaper shaper;
    const QList<StripLine> lines = stripLines(sponsor);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const StripLine &line = lines.at(i);
        const qreal width = shaper.widthMm(line.font, line.text);
        if (width > line.boxWidthMm) {
            messages.append(QStringLiteral("%1 di \"%2\" è larga %3 mm e il suo spazio %4 mm")
                                .arg(QString::fromLatin1(names[i]), sponsor.name, QString::number(width, 'f', 1),
                                     QString::number(line.boxWidthMm, 'f', 1)));
        }
    }
    return messages;
}

QList<SponsorCount> sponsorCounts(const SponsorPlan &plan, const QList<int> &cards)
{
    // One bucket per sponsor, plus a last one for cards no sponsor takes.
    QList<QList<int>> carried(plan.sponsors.size() + 1);
    for (const int card : cards) {
        const int sponsor = plan.sponsorFor(card);
        carried[sponsor < 0 ? plan.sponsors.size() : sponsor].append(card);
    }
    QList<SponsorCount> counts;
    for (qsizetype i = 0; i < carried.size(); ++i) {
        QList<int> numbers = carried.at(i);
        const bool neutral = i == plan.sponsors.size();
        // The neutral strip is listed only when some card carries it; a sponsor with no cards
        // still gets a line, with count 0 and empty numbers.
        if (neutral && numbers.isEmpty())
            continue;
        // cardRangesText needs the numbers sorted ascending.
        std::sort(numbers.begin(), numbers.end());
        counts.append(SponsorCount{neutral ? QStringLiteral("Striscia neutra (nessuno sponsor)")
                                           : plan.sponsors.at(i).name,
                                   int(numbers.size()), cardRangesText(numbers)});
    }
    return counts;
}

} // namespace sheets
