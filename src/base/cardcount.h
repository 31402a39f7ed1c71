#pragma once

namespace base {

// The most cards one run prints, and so the card count's upper limit
// wherever a count is asked for (count field, numerella-tool).
inline constexpr int maxCardCount = 6000;

} // namespace base
