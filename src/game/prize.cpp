#include "game/prize.h"

#include "base/failure.h"

namespace game {

QString prizeName(Prize prize)
{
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
    const QString key = text.trimmed().toLower();
    for (Prize prize : allPrizes) {
        if (prizeKey(prize) == key)
            return prize;
    }
    return std::nullopt;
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
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<Prize> prize = prizeFromText(part);
        if (!prize)
            throw Failure(QStringLiteral("Premio sconosciuto: \"%1\"").arg(part.trimmed()));
        if (prizes.contains(*prize))
            throw Failure(QStringLiteral("%1 compare due volte tra i premi").arg(prizeName(*prize)));
        if (*prize == Prize::Tombolino && !prizes.contains(Prize::Tombola))
            throw Failure(QStringLiteral("Il tombolino si gioca solo dopo la tombola"));
        prizes.append(*prize);
    }
    return prizes;
}

} // namespace game
