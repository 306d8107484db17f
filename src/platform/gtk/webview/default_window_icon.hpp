#pragma once

#include <vector>

#include "platform/app_definition.hpp"
#include "platform/result.hpp"

namespace parvane::platform::gtk {

// Makes `images` the icons of every window that sets none; the desktop picks the size it shows.
// No images leaves GTK's default.
Result<void> set_default_window_icons(const std::vector<RgbaImage>& images);

}  // namespace parvane::platform::gtk
