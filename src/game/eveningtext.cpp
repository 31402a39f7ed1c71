/*
 * Reads what an organiser types for an evening (amounts, bundle prices, the goods and values of
 * prizes) and writes each back in a form the readers accept again. centsFromText is the one parser
 * of money: the bundle and prize readers use it for their amounts, and centsInputText writes
 * amounts back for them. setPrizeGoods works on a copy of the plan and assigns it only at the end,
 * so an item that fails leaves the plan as it was.
 */
#include "game/eveningtext.h"

#include "base/failure.h"
#include "game/wording.h"

#include <QRegularExpression>

namespace game {

std::optional<qint64> centsFromText(const QString &text)
{
    // At most nine digits of euro, so the value times 100 stays far inside qint64. The decimals
    // take a dot or a comma, and the word euro is optional in any letter case.
    static const QRegularExpression euro(QStringLiteral("^(\\d{1,9})(?:[.,](\\d{1,2}))?(?:\\s*euro)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = euro.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString cents = match.captured(2);
    // A single decimal means tens of cents: "2,5" pads to "50" and gives 250, not 205.
    return match.captured(1).toLongLong() * 100 + (cents.isEmpty() ? 0 : cents.leftJustified(2, u'0').toLongLong());
}

QString centsInputText(qint64 cents)
{
    // Integer division and remainder with the cents padded to two digits: 250 gives "2,50", 5
    // gives "0,05".
    return QStringLiteral("%1,%2").arg(QString::number(cents / 100), QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0')));
}

QList<Bundle> bundlesFromText(const QString &text)
{
    QList<Bundle> bundles;
    if (text.trimmed().isEmpty())
        return bundles;
    // Each item must be cards=price; unlike in setPrizeGoods, an empty item (as after a trailing
    // semicolon) is not skipped and fails.
    for (const QString &part : text.split(u';')) {
        const QStringList sides = part.split(u'=');
        bool ok = false;
        const int cards = sides.value(0).trimmed().toInt(&ok);
        const std::optional<qint64> cents = sides.size() == 2 ? centsFromText(sides.at(1)) : std::nullopt;
        // A bundle needs at least two cards; an item with no '=' or more than one fails too, since
        // there must be exactly two sides.
        if (!ok || !cents || cards < 2)
            throw Failure(QStringLiteral("Prezzo per più cartelle non valido: \"%1\" (per esempio 3=5,00)").arg(part.trimmed()));
        bundles.append({cards, *cents});
    }
    return bundles;
}

QString bundlesText(const QList<Bundle> &bundles)
{
    QStringList items;
    for (const Bundle &bundle : bundles)
        items.append(QStringLiteral("%1=%2").arg(QString::number(bundle.cards), centsInputText(bundle.priceCents)));
    return items.join(QStringLiteral("; "));
}

QString priceListText(const EveningSetup &setup)
{
    const auto cards = [](qint64 count) {
        return countText(count, QStringLiteral("cartella"), QStringLiteral("cartelle"), QString());
    };
    // The single-card price comes first, then each bundle in the order of the setup.
    QStringList prices{QStringLiteral("%1 %2").arg(cards(1), euroText(setup.cardPriceCents))};
    for (const Bundle &bundle : setup.bundles)
        prices.append(QStringLiteral("%1 %2").arg(cards(bundle.cards), euroText(bundle.priceCents)));
    return prices.join(QStringLiteral("; "));
}

void setPrizeGoods(Plan &plan, const QString &text)
{
    // A prize word, then the goods after a colon, then the value in brackets
    // at the very end: goods may hold commas, digits and brackets of their own.
    static const QRegularExpression item(QStringLiteral("^(\\p{L}+)\\s*(?::\\s*(.*?))?\\s*(?:\\(([^()]*)\\))?$"));
    // Changes go to a copy that replaces plan only after every item has passed, so a Failure
    // leaves plan untouched.
    Plan changed = plan;
    QList<Prize> named;
    for (const QString &part : text.split(u';')) {
        const QString entry = part.simplified();
        if (entry.isEmpty())
            continue;
        const QRegularExpressionMatch match = item.match(entry);
        const std::optional<Prize> prize = match.hasMatch() ? prizeFromWord(match.captured(1)) : std::nullopt;
        if (!prize) {
            throw Failure(QStringLiteral("Premi non validi: \"%1\" (per esempio \"cinquina: Buono spesa (30 euro)\")")
                              .arg(entry));
        }
        // lineOf is negative for a prize the plan lacks.
        const int line = changed.lineOf(*prize);
        if (line < 0)
            throw Failure(QStringLiteral("Premi non validi: %1 non è nel piano (%2)").arg(prizeWithArticle(*prize), plan.text()));
        if (named.contains(*prize))
            throw Failure(QStringLiteral("Premi non validi: %1 è scritto due volte").arg(prizeWithArticle(*prize)));
        named.append(*prize);
        PlanLine &planLine = changed.lines[line];
        // Only the parts written overwrite: "ambo (25)" sets the value and keeps the goods the
        // line already had.
        if (match.hasCaptured(2))
            planLine.goods = match.captured(2).trimmed();
        if (match.hasCaptured(3)) {
            const std::optional<qint64> cents = centsFromText(match.captured(3));
            if (!cents) {
                throw Failure(QStringLiteral("Premi non validi: \"%1\" non è un valore in euro (per esempio 25 o 25,00)")
                                  .arg(match.captured(3).trimmed()));
            }
            planLine.valueCents = *cents;
        }
    }
    plan = changed;
}

QString prizeGoodsText(const Plan &plan)
{
    QStringList items;
    for (const PlanLine &line : plan.lines) {
        // Lines with neither goods nor value are left out; setPrizeGoods leaves lines not named as
        // they are, so reading this text back gives the same plan.
        if (line.goods.isEmpty() && line.valueCents == 0)
            continue;
        QString entry = prizeKey(line.prize);
        if (!line.goods.isEmpty())
            entry += QStringLiteral(": ") + line.goods;
        // The value is written as "(25,00 euro)", a form the value pattern and centsFromText both
        // accept.
        if (line.valueCents > 0)
            entry += QStringLiteral(" (%1 euro)").arg(centsInputText(line.valueCents));
        items.append(entry);
    }
    return items.join(QStringLiteral("; "));
}

QString planLineText(const PlanLine &line)
{
    return line.awards == 1 ? prizeName(line.prize)
                            : QStringLiteral("%1 %2").arg(QString::number(line.awards), prizePlural(line.prize));
}

} // namespace game
