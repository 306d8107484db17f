#pragma once

#include <vector>

#include "appdef/app_definition.hpp"

namespace parvane::appdef {

// The application file's icon at 16, 24, 32, 48, 64, 128 and 256 pixels, RGBA, smallest first:
// scaled when the shell is built, so that no image is decoded at run time.
std::vector<RgbaImage> window_icons();

}  // namespace parvane::appdef
