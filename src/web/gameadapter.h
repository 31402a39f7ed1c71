#pragma once

#include "web/hallsnapshot.h"

namespace game {
class Game;
struct HallState;
}

// The phones' view filled from a game as numerella-tabellone plays it
// today (game::Game over the card store).
namespace web {

// What the hall may see of the game, from the one state every view of the
// hall reads; gameKey tells one game from the next (its start time), smorfia
// is the last number's name when the hall shows one.
HallSnapshot hallSnapshot(const game::HallState &state, const QString &gameKey, const QString &smorfia = {});
// The same for a game played without the model (the tool, the tests).
HallSnapshot hallSnapshot(const game::Game &game, const QString &smorfia = {});
// The key of a game for hallSnapshot: when it started.
QString gameKey(const game::Game &game);

// The cards in play as the store prints them (in an evening, only those
// sold), read once now, so that the lookup answers from its own copy in any
// thread. Throws Failure when the store cannot be read.
CardLookup storeCardLookup(const game::Game &game);

} // namespace web
