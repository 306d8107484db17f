#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/rgba_image.hpp"

namespace parvane::framework::win32 {

// An icon with the image's pixels and alpha; null when the system cannot make one. The caller
// owns it (DestroyIcon).
HICON icon_from_image(const RgbaImage& image);

// The image of `images` that is `size` pixels wide, else the smallest one wider, else the
// widest; null when there are none.
const RgbaImage* image_for_size(const std::vector<RgbaImage>& images, std::uint32_t size);

}  // namespace parvane::framework::win32
