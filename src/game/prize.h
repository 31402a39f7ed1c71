#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace game {

// The prizes of a tombola. The row prizes ask for that many drawn numbers
// on one row of a card; tombola asks for every number of the card. Tombolino
// is the second full card: it goes to the cards that complete all their
// numbers on a later number than the one that gave the tombola, so a card
// that completed on the tombola's own number shares the tombola instead.
enum class Prize { Ambo, Terno, Quaterna, Cinquina, Tombola, Tombolino };

inline constexpr Prize allPrizes[] = {Prize::Ambo, Prize::Terno, Prize::Quaterna,
                                      Prize::Cinquina, Prize::Tombola, Prize::Tombolino};

// "Ambo", "Terno", ... as the hall reads them.
QString prizeName(Prize prize);
// "ambo", "terno", ... as written on a command line and in the game file.
QString prizeKey(Prize prize);
// From a key or a name, without regard to case; nothing when unknown.
std::optional<Prize> prizeFromText(const QString &text);

// Drawn numbers one row needs for a row prize; 0 for the full-card prizes.
int prizeRowNumbers(Prize prize);
inline bool isRowPrize(Prize prize)
{
    return prizeRowNumbers(prize) > 0;
}

// "ambo, terno, cinquina" from a list, and back; throws Failure on an
// unknown prize, a repeated one, or a tombolino without a tombola before it.
QString prizeListText(const QList<Prize> &prizes);
QList<Prize> prizeListFromText(const QString &text);

} // namespace game
