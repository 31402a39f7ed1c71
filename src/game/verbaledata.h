#pragma once

#include "game/session.h"
#include "sheets/verbalesheet.h"

namespace game {

// What the record of the draw shows of a game: its setup, place and notes
// from the game file, the numbers, the prizes in the order played and the
// verifications made.
sheets::VerbaleData verbaleData(const Session &session);

} // namespace game
