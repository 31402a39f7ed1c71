#pragma once

#include "game/gamefile.h"
#include "game/plan.h"

#include <QList>
#include <QString>

#include <optional>

// What an organiser writes for an evening, read and written back in one
// place for the evening's window and the command line: amounts of money,
// the prices of bundles of cards, and the goods and values of a plan's
// prizes.
namespace game {

// "2,50", "2.50", "2", "2,50 euro" in cents; nothing for anything else (a
// sign, a third decimal, more than nine digits of euro).
std::optional<qint64> centsFromText(const QString &text);
// "2,50" for 250 cents: the plain amount an organiser types back.
QString centsInputText(qint64 cents);

// "3=5,00; 6=9,00": the prices of bundles of cards. Empty text, no bundle.
// Throws Failure with an Italian message on a malformed item.
QList<Bundle> bundlesFromText(const QString &text);
QString bundlesText(const QList<Bundle> &bundles);

// "1 cartella 2,00 euro; 3 cartelle 5,00 euro": every price of the evening.
QString priceListText(const EveningSetup &setup);

// The goods and values of a plan's prizes: items between semicolons, each a
// prize of the plan, a colon and the goods, then the value of each award in
// brackets: "ambo: Cesto natalizio (25 euro); cinquina: Buono spesa (30,00
// euro); tombola (300 euro)". Goods or value may be left out; a prize not
// named keeps what it had. Throws Failure for a prize the plan does not
// have, a prize named twice, or a value that is no amount.
void setPrizeGoods(Plan &plan, const QString &text);
// The same text back, for the prizes that have goods or a value.
QString prizeGoodsText(const Plan &plan);

// "Cinquina", "3 cinquine": a plan line's prizes as a list of prizes reads them.
QString planLineText(const PlanLine &line);

} // namespace game
