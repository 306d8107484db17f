#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/window_shell.hpp"

namespace parvane::platform::win32 {

// The program declares no DPI awareness, so Windows scales it and every pixel it sees is a
// logical one: the scale factor it reports is 1.
std::optional<Monitor> describe_monitor(HMONITOR monitor);
std::vector<Monitor> all_monitors();

}  // namespace parvane::platform::win32
