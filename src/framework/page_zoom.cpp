#include "framework/page_zoom.hpp"

#include <array>
#include <cmath>

namespace parvane::framework {
namespace {

constexpr std::array<double, 13> kSteps{0.3,  0.5, 0.67, 0.8, 0.9, 1, 1.1,
                                        1.25, 1.5, 1.75, 2,   2.5, 3};
// Levels this close to a step are that step: zoom levels come back from the engine and from a
// text record, never exactly.
constexpr double kSameLevel = 0.001;

}  // namespace

double next_zoom_step(double current, bool larger) {
  current = valid_zoom_or_default(current);
  if (larger) {
    for (double step : kSteps) {
      if (step > current + kSameLevel) {
        return step;
      }
    }
    return kMaxZoom;
  }
  for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step) {
    if (*step < current - kSameLevel) {
      return *step;
    }
  }
  return kMinZoom;
}

double valid_zoom_or_default(double level) {
  if (!std::isfinite(level) || level < kMinZoom - kSameLevel || level > kMaxZoom + kSameLevel) {
    return kDefaultZoom;
  }
  return level;
}

}  // namespace parvane::framework
