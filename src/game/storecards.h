#pragma once

#include "game/cards.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The game's one way into the card store: a read-only look at the table
// Cartelle (ID, Campo1 to Campo27) through the store's own connection, with
// its checks and bounds. Failures throw Failure.
namespace game::storecards {

// The cards of the store that the ranges put in play. A cell counts as a
// number when it holds a whole number from 1 to 90 (as an integer, a whole
// real or a text of digits); Null and empty text are blanks; anything else
// ("1e1", "91", "3.5") marks the card as one that cannot be checked. Throws
// Failure for a store that is damaged for the night: a row whose card number
// is not a whole number from 1 to maxCardId, or a card number on two rows.
CardTable readCards(const QString &storePath, const CardRanges &ranges);

// One card as the store holds it: "ID" then "Campo1" to "Campo27" as the
// sheet prints them; nothing when the store has no such card.
std::optional<QStringList> readCardTexts(const QString &storePath, CardId cardId);

// The texts of every card the filter wants, by card number, as
// readCardTexts gives one; rows without a valid card number are skipped.
QHash<CardId, QStringList> readCardTexts(const QString &storePath, const std::function<bool(CardId)> &wanted);

// Bounds on hashing a store: a file chosen by mistake (a film, a disk
// image) ends in a message instead of minutes of reading.
inline constexpr qint64 maxHashedBytes = qint64(2) << 30;
inline constexpr int hashSeconds = 60;

// The SHA-256 of the file's bytes, in lower-case hexadecimal. Only a
// regular file is read: a pipe, a device or a folder is refused at once,
// never waited on.
QString fileSha256(const QString &path);

} // namespace game::storecards
