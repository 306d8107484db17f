#pragma once

#include <windows.h>

#include "platform/app_definition.hpp"

namespace parvane::platform::win32 {

// An icon with the image's pixels and alpha; null when the system cannot make one. The caller
// owns it (DestroyIcon).
HICON icon_from_image(const RgbaImage& image);

}  // namespace parvane::platform::win32
