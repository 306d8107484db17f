#pragma once

#include "platform/app_definition.hpp"
#include "platform/result.hpp"

namespace parvane::platform::gtk {

// Makes `image` the icon of every window that sets none. An empty image leaves GTK's default.
Result<void> set_default_window_icon(const RgbaImage& image);

}  // namespace parvane::platform::gtk
