/*
 * Parses, prints, checks and sums up a game's prize plan, and divides cash among lines or winners
 * in whole cents. fromText turns each comma-separated item into a PlanLine and ends with check(),
 * so any plan it returns passes the same rules as one built in code. text() writes back only the
 * count, the prize key and the tie rule. warnings() and publicCapWarning() report plans that can
 * be played but deserve notice. splitPot hands out every cent of the pot, and splitAmong states
 * what is left over.
 */
#include "game/plan.h"

#include "base/failure.h"
#include "game/wording.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace game {

// Each line keeps the PlanLine defaults: one award, shared ties, no goods and a value of 0. The
// result is not passed through check().
Plan Plan::ofPrizes(const QList<Prize> &prizes)
{
    Plan plan;
    for (Prize prize : prizes)
        {
        PlanLine line;
        line.prize = prize;
        plan.lines.append(line);
    }
    return plan;
}

Plan Plan::fromText(const QString &text)
{
    // Matches an optional count of up to four digits, a prize word made of letters, and an
    // optional second word for the tie rule. A count such as 5000 passes here and is then turned
    // down by check().
    static const QRegularExpression item(
        QStringLiteral("^(?:(\\d{1,4})\\s+)?(\\p{L}+)(?:\\s+(\\p{L}+))?$"));
    Plan plan;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw Failure(QStringLiteral("Il piano dei premi è vuoto (per esempio \"ambo, 2 terno, tombola\")"));
    for (const QString &part : trimmed.split(QLatin1Char(','))) {
        // simplified() trims the entry and collapses inner spaces, so "2   terni" matches. An
        // empty entry comes from ",," or from a comma at either end.
        const QString entry = part.simplified();
        if (entry.isEmpty())
            throw Failure(QStringLiteral("Piano dei premi non valido: \"%1\" ha una virgola di troppo").arg(trimmed));
        const QRegularExpressionMatch match = item.match(entry);
        const std::optional<Prize> prize = match.hasMatch() ? prizeFromWord(match.captured(2)) : std::nullopt;
        if (!prize) {
            throw Failure(QStringLiteral("Piano dei premi non valido: \"%1\" (un numero di premi e un premio tra "
                                         "ambo, terno, quaterna, cinquina, tombola e tombolino)").arg(entry));
        }
        PlanLine line;
        line.prize = *prize;
        if (match.hasCaptured(1))
            line.awards = match.captured(1).toInt();
        // Lowercased, so "Spareggio" is accepted too. With no second word the ties stay shared.
        const QString rule = match.captured(3).toLower();
        if (rule == u"spareggio") {
            line.ties = TieRule::Broken;
        } else if (!rule.isEmpty() && rule != u"divisa" && rule != u"diviso" && rule != u"divise"
                   && rule != u"divisi") {
            throw Failure(QStringLiteral("Piano dei premi non valido: \"%1\" (dopo il premio si può scrivere "
                                         "\"spareggio\" o \"diviso\")").arg(entry));
        }
        plan.lines.append(line);
    }
    plan.check();
    return plan;
}

// Writes the singular key even for several awards ("2 terno"), which fromText reads back. Shared
// ties add nothing because they are the default, and goods and values are left out.
QString Plan::text() const
{
    QStringList items;
    for (const PlanLine &line : lines) {
        QString entry = line.awards == 1 ? prizeKey(line.prize)
                                         : QStringLiteral("%1 %2").arg(QString::number(line.awards), prizeKey(line.prize));
        if (line.ties == TieRule::Broken)
            entry += QStringLiteral(" spareggio");
        items.append(entry);
    }
    return items.join(QStringLiteral(", "));
}

// Lines are checked in order, and seen holds only the earlier prizes, so a tombolino must come on
// a line after the tombola.
void Plan::check() const
{
    if (lines.isEmpty())
        throw Failure(QStringLiteral("Scegliete almeno un premio da giocare"));
    QList<Prize> seen;
    for (const PlanLine &line : lines) {
        if (line.awards < 1 || line.awards > maxAwardsPerLine) {
            throw Failure(QStringLiteral("Piano dei premi non valido: %1 premi di %2 (da 1 a %3)")
                              .arg(QString::number(line.awards), prizeKey(line.prize),
                                   QString::number(maxAwardsPerLine)));
        }
        if (seen.contains(line.prize)) {
            throw Failure(QStringLiteral("%1 compare due volte nel piano dei premi: scrivete quanti premi "
                                         "ne date su una riga sola (per esempio \"3 cinquine\")")
                              .arg(prizeName(line.prize)));
        }
        if (line.prize == Prize::Tombolino && !seen.contains(Prize::Tombola))
            throw Failure(QStringLiteral("Il tombolino si gioca solo dopo la tombola"));
        if (line.valueCents < 0)
            throw Failure(QStringLiteral("Il valore di un premio non può essere negativo"));
        seen.append(line.prize);
    }
}

// Prizes are ranked by enum order, ambo lowest. Each later line gets at most one sentence, naming
// the first earlier line with a higher prize. For "cinquina, ambo, terno" both the ambo and the
// terno name the cinquina, and a tombolino after a tombola gives nothing.
QStringList Plan::warnings() const
{
    QStringList texts;
    for (qsizetype later = 1; later < lines.size(); ++later) {
        const Prize low = lines.at(later).prize;
        for (qsizetype earlier = 0; earlier < later; ++earlier) {
            const Prize high = lines.at(earlier).prize;
            if (int(high) <= int(low))
                continue;
            const QString reached = agreeing(low, QStringLiteral("raggiunt"));
            texts.append(QStringLiteral("%1 viene dopo %2: entrerà in gioco già %3 e andrà alle cartelle "
                                        "che l'hanno %3 per prime.")
                             .arg(capitalised(prizeWithArticle(low)), prizeWithArticle(high), reached));
            break;
        }
    }
    return texts;
}

std::optional<QString> Plan::publicCapWarning() const
{
    const qint64 total = totalValueCents();
    // A total exactly at the cap gives no warning.
    if (total <= publicCapCents)
        return std::nullopt;
    return QStringLiteral("Il valore dei premi, %1, supera di %2 il limite di %3 di una tombola pubblica")
        .arg(euroText(total), euroText(total - publicCapCents), euroText(publicCapCents));
}

qint64 Plan::totalValueCents() const
{
    qint64 total = 0;
    for (const PlanLine &line : lines)
        total += line.valueCents * line.awards;
    return total;
}

int Plan::awardCount() const
{
    int count = 0;
    for (const PlanLine &line : lines)
        count += line.awards;
    return count;
}

QList<Prize> Plan::prizes() const
{
    QList<Prize> result;
    for (const PlanLine &line : lines)
        result.append(line.prize);
    return result;
}

int Plan::lineOf(Prize prize) const
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).prize == prize)
            return int(i);
    }
    return -1;
}

QList<qint64> splitPot(qint64 potCents, const QList<int> &hundredthsOfPercent)
{
    // Shares are counted in ten-thousandths of the pot.
    constexpr qint64 whole = 10000;
    if (potCents < 0)
        throw Failure(QStringLiteral("Il montepremi non può essere negativo"));
    if (std::any_of(hundredthsOfPercent.cbegin(), hundredthsOfPercent.cend(), [](int share) { return share < 0; }))
        throw Failure(QStringLiteral("Una quota del montepremi non può essere negativa"));
    const qint64 sum = std::accumulate(hundredthsOfPercent.cbegin(), hundredthsOfPercent.cend(), qint64(0));
    if (sum != whole) {
        throw Failure(QStringLiteral("Le quote del montepremi fanno il %1%, non il 100%")
                          .arg(QLocale(QLocale::Italian).toString(double(sum) / 100, 'f', 2)));
    }
    QList<qint64> amounts;
    QList<qint64> lost;
    qint64 given = 0;
    for (int share : hundredthsOfPercent) {
        // Writes the pot as q·10000 + r, so pot·share is never formed: q·share is exact, and only
        // r·share/10000 is rounded down. For 1001 cents and shares 3333, 3333 and 3334, each line
        // gets 333.
        amounts.append(potCents / whole * share + potCents % whole * share / whole);
        // The part lost to rounding, in ten-thousandths of a cent: 6333, 6333 and 7334 in the
        // example.
        lost.append(potCents % whole * share % whole);
        given += amounts.last();
    }
    QList<int> order(amounts.size());
    std::iota(order.begin(), order.end(), 0);
    // Orders the lines by most lost first, with the higher index first on a tie; no two indexes
    // compare equal.
    std::stable_sort(order.begin(), order.end(), [&lost](int a, int b) {
        return lost.at(a) != lost.at(b) ? lost.at(a) > lost.at(b) : a > b;
    });
    // The lost parts add up to whole cents, fewer than there are lines, so no line gets more than
    // one extra. In the example the 2 cents left go to the third line and then the second, giving
    // 333, 334 and 334.
    for (qsizetype i = 0; given < potCents; ++i, ++given)
        ++amounts[order.at(i % order.size())];
    return amounts;
}

Share splitAmong(qint64 cents, int parts)
{
    // With no parts the whole amount is the remainder, and no division by zero takes place.
    if (parts <= 0)
        return {0, cents};
    // 1000 cents among 3 gives 333 each and 1 left over.
    return {cents / parts, cents % parts};
}

} // namespace game
