#pragma once

// The zoom levels a page can be shown at: the steps users know from browsers, from 30 % to
// 300 %; 1 is the page's own size.

namespace parvane::framework {

inline constexpr double kDefaultZoom = 1;
inline constexpr double kMinZoom = 0.3;
inline constexpr double kMaxZoom = 3;

// The next step above (`larger`) or below `current`; at a limit, the limit. A level between
// steps (one kept by an earlier version, say) goes to the nearest step in that direction.
double next_zoom_step(double current, bool larger);

// `level` when it is a number within the limits, else kDefaultZoom.
double valid_zoom_or_default(double level);

}  // namespace parvane::framework
