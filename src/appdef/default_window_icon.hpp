#pragma once

#include "platform/app_definition.hpp"

namespace parvane::appdef {

// The icon of every window that sets none: 32 x 32 RGBA.
RgbaImage default_window_icon();

}  // namespace parvane::appdef
