#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "framework/app.hpp"

namespace parvane::framework::win32 {

// The program declares no DPI awareness, so Windows scales it and every pixel it sees is a
// logical one: the scale factor it reports is 1.
std::optional<Monitor> describe_monitor(HMONITOR monitor);
std::vector<Monitor> all_monitors();

}  // namespace parvane::framework::win32
