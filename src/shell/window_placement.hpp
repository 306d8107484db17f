#pragma once

#include <vector>

#include "framework/app.hpp"
#include "shell/window_record.hpp"

namespace parvane::shell {

// `record` brought onto the monitors there are now (the monitors of the last start may be gone,
// or smaller): the window goes on the monitor that shows most of it, or on the first one when
// none shows any of it, no larger than that monitor's work area and wholly within it. A window
// without a recorded place is only made to fit the first monitor. Without any monitor the
// place is dropped: nothing tells where it would be seen.
WindowRecord placed_on_monitors(WindowRecord record,
                                const std::vector<framework::Monitor>& monitors);

}  // namespace parvane::shell
