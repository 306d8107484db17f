#pragma once

#include <vector>

#include "framework/rgba_image.hpp"
#include "platform/result.hpp"

namespace parvane::framework::gtk {

// Makes `images` the icons of every window that sets none; the desktop picks the size it shows.
// No images leaves GTK's default.
Result<void> set_default_window_icons(const std::vector<RgbaImage>& images);

}  // namespace parvane::framework::gtk
