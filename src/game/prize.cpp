/*
 * Maps each Prize to its Italian words and back, and to the count of row numbers it needs. The
 * names, keys, plurals and genders here feed the phrase builders, which combine them with the
 * wording helpers for articles, endings and ordinals. Parsing goes through the lowercase key.
 * prizeListFromText applies to a bare list the same duplicate and tombolino rules that Plan::check
 * applies to a plan.
 */
#include "game/prize.h"

#include "base/failure.h"
#include "game/wording.h"

namespace game {

QString prizeName(Prize prize)
{
    // The switch names every enumerator, so the empty string after it is reached only by a value
    // outside the enum.
    switch (prize) {
    case Prize::Ambo:
        return QStringLiteral("Ambo");
    case Prize::Terno:
        return QStringLiteral("Terno");
    case Prize::Quaterna:
        return QStringLiteral("Quaterna");
    case Prize::Cinquina:
        return QStringLiteral("Cinquina");
    case Prize::Tombola:
        return QStringLiteral("Tombola");
    case Prize::Tombolino:
        return QStringLiteral("Tombolino");
    }
    return {};
}

QString prizeKey(Prize prize)
{
    return prizeName(prize).toLower();
}

std::optional<Prize> prizeFromText(const QString &text)
{
    // A name lowercased equals its key, so both "Tombola" and " tombola " resolve.
    const QString key = text.trimmed().toLower();
    for (Prize prize : allPrizes) {
        if (prizeKey(prize) == key)
            return prize;
    }
    return std::nullopt;
}

std::optional<Prize> prizeFromWord(const QString &text)
{
    // The singular is tried first. The plurals are already lowercase, so they compare directly
    // with the lowered key.
    if (const std::optional<Prize> prize = prizeFromText(text))
        return prize;
    const QString key = text.trimmed().toLower();
    for (Prize prize : allPrizes) {
        if (prizePlural(prize) == key)
            return prize;
    }
    return std::nullopt;
}

bool isFeminine(Prize prize)
{
    return prize == Prize::Quaterna || prize == Prize::Cinquina || prize == Prize::Tombola;
}

QString prizeWithArticle(Prize prize)
{
    // Ambo takes the elided article because it begins with a vowel; the other prizes take "la" or
    // "il" by gender.
    if (prize == Prize::Ambo)
        return QStringLiteral("l'ambo");
    return (isFeminine(prize) ? QStringLiteral("la ") : QStringLiteral("il ")) + prizeKey(prize);
}

QString prizePlural(Prize prize)
{
    switch (prize) {
    case Prize::Ambo:
        return QStringLiteral("ambi");
    case Prize::Terno:
        return QStringLiteral("terni");
    case Prize::Quaterna:
        return QStringLiteral("quaterne");
    case Prize::Cinquina:
        return QStringLiteral("cinquine");
    case Prize::Tombola:
        return QStringLiteral("tombole");
    case Prize::Tombolino:
        return QStringLiteral("tombolini");
    }
    return {};
}

QString prizeCountWithArticle(Prize prize, int count)
{
    return countWithArticle(count, prizePlural(prize), isFeminine(prize));
}

QString agreeing(Prize prize, const QString &stem)
{
    return stem + (isFeminine(prize) ? QLatin1Char('a') : QLatin1Char('o'));
}

QString agreeingPlural(Prize prize, const QString &stem)
{
    return stem + (isFeminine(prize) ? QLatin1Char('e') : QLatin1Char('i'));
}

QString awardTitle(Prize prize, int ordinal, int awards)
{
    // A line with a single award keeps the plain name, whatever the ordinal.
    if (awards <= 1)
        return prizeName(prize);
    return capitalised(ordinalWord(ordinal, isFeminine(prize))) + u' ' + prizeKey(prize);
}

int prizeRowNumbers(Prize prize)
{
    switch (prize) {
    case Prize::Ambo:
        return 2;
    case Prize::Terno:
        return 3;
    case Prize::Quaterna:
        return 4;
    case Prize::Cinquina:
        return 5;
    case Prize::Tombola:
    case Prize::Tombolino:
        // Returning 0 is what makes isRowPrize false for the two full-card prizes.
        return 0;
    }
    return 0;
}

QString prizeListText(const QList<Prize> &prizes)
{
    QStringList keys;
    for (Prize prize : prizes)
        keys.append(prizeKey(prize));
    return keys.join(QStringLiteral(", "));
}

QList<Prize> prizeListFromText(const QString &text)
{
    QList<Prize> prizes;
    // Empty parts are skipped, so a stray comma is accepted here, unlike in Plan::fromText. Only
    // singular keys and names are read, with no counts.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<Prize> prize = prizeFromText(part);
        if (!prize)
            throw Failure(QStringLiteral("Premio sconosciuto: \"%1\"").arg(part.trimmed()));
        if (prizes.contains(*prize))
            throw Failure(QStringLiteral("%1 compare due volte tra i premi").arg(prizeName(*prize)));
        // prizes holds only the earlier entries, so the tombola must come before the tombolino.
        if (*prize == Prize::Tombolino && !prizes.contains(Prize::Tombola))
            throw Failure(QStringLiteral("Il tombolino si gioca solo dopo la tombola"));
        prizes.append(*prize);
    }
    return prizes;
}

} // namespace game
