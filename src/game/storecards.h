#pragma once

#include "game/cards.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The game's one way into the card store: a read-only look at the table
// Cartelle (ID, Campo1 to Campo27), kept apart from the main window's data
// chain so the game needs nothing of it. Failures throw Failure.
namespace game::storecards {

// The cards of the store that the ranges put in play. A cell counts as a
// number when it holds a whole number from 1 to 90; anything else is a blank.
CardTable readCards(const QString &storePath, const CardRanges &ranges);

// One card as the store holds it: "ID" then "Campo1" to "Campo27" as the
// sheet prints them; nothing when the store has no such card.
std::optional<QStringList> readCardTexts(const QString &storePath, int cardId);

// The SHA-256 of the file's bytes, in lower-case hexadecimal.
QString fileSha256(const QString &path);

} // namespace game::storecards
