/*
 * Fits a recorded window onto the monitors present now. Each monitor is first reduced to a usable
 * area in logical pixels, the unit of the record, so that the two can be compared. The area that
 * overlaps the window most becomes its home; then the size is cut to that home, and last the
 * position is moved inside it.
 */
#include "shell/window_placement.hpp"

#include <algorithm>
#include <cstdint>

namespace parvane::shell {
namespace {

// Logical pixels, as the record keeps them.
struct Area {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// Where windows go on `monitor`: its work area (without panels), or the whole monitor when the
// system gives no work area.
Area usable_area(const framework::Monitor& monitor) {
  // A scale that is not positive counts as 1, which keeps the divisions below valid. At scale 1.5,
  // a 2880 pixel wide area becomes 1920.
  const double scale = monitor.scale_factor > 0 ? monitor.scale_factor : 1;
  const bool has_work_area = monitor.work_area_size.width > 0 && monitor.work_area_size.height > 0;
  const framework::PhysicalPosition position =
      has_work_area ? monitor.work_area_position : monitor.position;
  const framework::PhysicalSize size = has_work_area ? monitor.work_area_size : monitor.size;
  return {static_cast<std::int64_t>(position.x / scale),
          static_cast<std::int64_t>(position.y / scale),
          static_cast<std::int64_t>(size.width / scale),
          static_cast<std::int64_t>(size.height / scale)};
}

std::int64_t overlap(const Area& a, const Area& b) {
  // Spans 0 to 1000 and 800 to 2720 share 1000 - 800 = 200. Areas that lie apart give a negative
  // span, and two negatives would multiply to a positive, so both are tested before multiplying.
  const std::int64_t width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const std::int64_t height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

WindowRecord placed_on_monitors(WindowRecord record,
                                const std::vector<framework::Monitor>& monitors) {
  if (monitors.empty()) {
    record.position.reset();
    return record;
  }
  Area home = usable_area(monitors.front());
  if (record.position) {
    const Area window{record.position->x, record.position->y, record.width, record.height};
    std::int64_t most = 0;
    for (const framework::Monitor& monitor : monitors) {
      const Area area = usable_area(monitor);
      // Strictly more is needed, so on a tie the earlier monitor stays, and with no overlap the
      // first one does.
      if (const std::int64_t shown = overlap(window, area); shown > most) {
        most = shown;
        home = area;
      }
    }
  }
  if (home.width <= 0 || home.height <= 0) {
    return record;
  }
  // A monitor smaller than the smallest kept size still gets a window it can show whole.
  record.width = static_cast<int>(std::min<std::int64_t>(record.width, home.width));
  record.height = static_cast<int>(std::min<std::int64_t>(record.height, home.height));
  if (record.position) {
    // Clamping needs a lower bound no higher than the upper one, which holds because the width was
    // cut first. On an area from 0 to 1920, an 800 wide window at 1500 moves to 1920 - 800 = 1120.
    record.position->x = static_cast<int>(
        std::clamp<std::int64_t>(record.position->x, home.x, home.x + home.width - record.width));
    record.position->y = static_cast<int>(
        std::clamp<std::int64_t>(record.position->y, home.y, home.y + home.height - record.height));
  }
  return record;
}

}  // namespace parvane::shell
