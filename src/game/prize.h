#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace game {

// The prizes of a tombola. The row prizes ask for that many drawn numbers
// on one row of a card; tombola asks for every number of the card. Tombolino
// is the second full card: it goes to the first cards to fill among those
// that won no tombola (see Game::mayWinFullCard).
enum class Prize { Ambo, Terno, Quaterna, Cinquina, Tombola, Tombolino };

inline constexpr Prize allPrizes[] = {Prize::Ambo, Prize::Terno, Prize::Quaterna,
                                      Prize::Cinquina, Prize::Tombola, Prize::Tombolino};

// "Ambo", "Terno", ... as the hall reads them.
QString prizeName(Prize prize);
// "ambo", "terno", ... as written on a command line and in the game file.
QString prizeKey(Prize prize);
// From a key or a name, without regard to case; nothing when unknown.
std::optional<Prize> prizeFromText(const QString &text);
// The same, also from the plural ("3 cinquine").
std::optional<Prize> prizeFromWord(const QString &text);

// Quaterna, cinquina and tombola are feminine; ambo, terno, tombolino not.
bool isFeminine(Prize prize);
// "l'ambo", "il terno", "la cinquina".
QString prizeWithArticle(Prize prize);
// "ambi", "terni", "quaterne", "cinquine", "tombole", "tombolini".
QString prizePlural(Prize prize);
// "i 2 ambi", "gli 8 terni", "le 3 cinquine".
QString prizeCountWithArticle(Prize prize, int count);
// "valido" or "valida": word + the ending that agrees with the prize.
QString agreeing(Prize prize, const QString &stem);
// "vinti" or "vinte": the same for several awards of the prize.
QString agreeingPlural(Prize prize, const QString &stem);
// What the hall and the verbale call one award of a line of `awards`:
// "Cinquina" when the line has one, "Seconda cinquina" when it has more.
QString awardTitle(Prize prize, int ordinal, int awards);

// Drawn numbers one row needs for a row prize; 0 for the full-card prizes.
int prizeRowNumbers(Prize prize);
inline bool isRowPrize(Prize prize)
{
    return prizeRowNumbers(prize) > 0;
}
inline bool isFullCard(Prize prize)
{
    return !isRowPrize(prize);
}

// "ambo, terno, cinquina" from a list, and back: the prizes of a game file
// of the first format. Throws Failure on an unknown prize, a repeated one,
// or a tombolino without a tombola before it.
QString prizeListText(const QList<Prize> &prizes);
QList<Prize> prizeListFromText(const QString &text);

} // namespace game
