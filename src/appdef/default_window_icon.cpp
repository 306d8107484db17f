#include "appdef/default_window_icon.hpp"

#include <algorithm>
#include <cmath>

namespace parvane::appdef {
namespace {

constexpr std::uint32_t kSize = 32;

// A butterfly: two pairs of wings as ellipses either side of a thin body, drawn with a soft
// edge so the small size stays smooth.
double coverage(double x, double y) {
  const double cx = kSize / 2.0;
  const double dx = std::abs(x - cx);
  if (dx < 1.0 && y > 7 && y < 26) {
    return 1.0;  // body
  }
  const auto ellipse = [&](double ex, double ey, double rx, double ry) {
    const double nx = (dx - ex) / rx;
    const double ny = (y - ey) / ry;
    return std::clamp((1.0 - std::sqrt(nx * nx + ny * ny)) * rx, 0.0, 1.0);
  };
  return std::max(ellipse(7.5, 11.5, 6.5, 7.0), ellipse(6.0, 22.0, 4.5, 5.0));
}

}  // namespace

RgbaImage default_window_icon() {
  RgbaImage icon{kSize, kSize, std::vector<std::uint8_t>(kSize * kSize * 4)};
  for (std::uint32_t row = 0; row < kSize; ++row) {
    for (std::uint32_t column = 0; column < kSize; ++column) {
      const double alpha = coverage(column + 0.5, row + 0.5);
      std::uint8_t* pixel = &icon.pixels[(row * kSize + column) * 4];
      // Violet wings shading towards rose at the bottom.
      pixel[0] = static_cast<std::uint8_t>(110 + row * 3);
      pixel[1] = static_cast<std::uint8_t>(60 + row);
      pixel[2] = static_cast<std::uint8_t>(200 - row * 2);
      pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  }
  return icon;
}

}  // namespace parvane::appdef
