#pragma once

// An image as rows of RGBA pixels, as window icons are handed to a window system.

#include <cstdint>
#include <vector>

namespace parvane::framework {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // row-major, 4 bytes a pixel
};

}  // namespace parvane::framework
