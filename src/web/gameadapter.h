#pragma once

#include "web/hallsnapshot.h"

namespace game {
class Game;
}

// The phones' view filled from a game as numerella-tabellone plays it
// today (game::Game over the card store).
namespace web {

// What the hall may see of the game; smorfia is the last number's name when
// the hall shows one.
HallSnapshot hallSnapshot(const game::Game &game, const QString &smorfia = {});

// The cards in play as the store prints them, read once now, so that the
// lookup answers from its own copy in any thread. Throws Failure when the
// store cannot be read.
CardLookup storeCardLookup(const game::Game &game);

} // namespace web
