/*
 * Checks how a remembered window is fitted to the monitors present now. Each row of the table
 * gives a record, a set of monitors and the size and place expected back. Monitors are measured in
 * physical pixels and records in logical ones, so the scale factor enters wherever the two are
 * compared. A separate test covers the fields that placing must pass through unchanged.
 */
#include "shell/window_placement.hpp"

#include <gtest/gtest.h>

namespace parvane::shell {
namespace {

using framework::LogicalPosition;
using framework::Monitor;

// A monitor at (x, y) of width x height physical pixels with a panel of 30 at its top.
Monitor monitor_at(int x, int y, int width, int height, double scale = 1) {
  // The panel takes 30 physical pixels at any scale: a 1920 x 1080 monitor at the origin leaves a
  // work area of 1920 x 1050 from y 30, while at scale 2 the panel is 15 logical pixels high.
  return {.name = {},
          .position = {x, y},
          .size = {width, height},
          .work_area_position = {x, y + 30},
          .work_area_size = {width, height - 30},
          .scale_factor = scale};
}

struct PlacementCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  WindowRecord record;
  std::vector<Monitor> monitors;
  int width;
  int height;
  // The place expected back; nullopt means that the placed record must have none.
  std::optional<std::pair<int, int>> position;
};

class WindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacement, BringsTheWindowOntoAMonitorThatIsThere) {
  const PlacementCase& c = GetParam();
  const WindowRecord placed = placed_on_monitors(c.record, c.monitors);
  EXPECT_EQ(placed.width, c.width);
  EXPECT_EQ(placed.height, c.height);
  // Stops here on a mismatch, because the lines below read both optionals.
  ASSERT_EQ(placed.position.has_value(), c.position.has_value());
  if (c.position) {
    EXPECT_EQ(placed.position->x, c.position->first);
    EXPECT_EQ(placed.position->y, c.position->second);
  }
}

// The second monitor spans x 1920 to 3200, and its work area spans y 30 to 1024.
const std::vector<Monitor> kTwoMonitors{monitor_at(0, 0, 1920, 1080),
                                        monitor_at(1920, 0, 1280, 1024)};

// A window that overhangs is moved just far enough: at 2900, 500 it would end at 3800, 1200, so it
// goes to 3200 - 900 = 2300 and 1024 - 700 = 324. Off every monitor, it is held to the first one's
// nearest corner, 1920 - 900 = 1020 and y 30. At scale 2, 2560 pixels are 1280 logical ones, which
// cuts the width of 2000 and leaves only x 0.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowPlacement,
    ::testing::Values(
        PlacementCase{"FitsWhereItWas",
                      {.width = 900, .height = 700, .position = LogicalPosition{100, 200}},
                      kTwoMonitors,
                      900,
                      700,
                      std::pair{100, 200}},
        PlacementCase{"StaysOnTheSecondMonitor",
                      {.width = 900, .height = 700, .position = LogicalPosition{2000, 100}},
                      kTwoMonitors,
                      900,
                      700,
                      std::pair{2000, 100}},
        PlacementCase{"OffEveryMonitorComesToTheFirst",
                      {.width = 900, .height = 700, .position = LogicalPosition{9000, -5000}},
                      kTwoMonitors,
                      900,
                      700,
                      std::pair{1020, 30}},
        PlacementCase{"HalfOffTheRightEdgeIsPulledIn",
                      {.width = 900, .height = 700, .position = LogicalPosition{2900, 500}},
                      kTwoMonitors,
                      900,
                      700,
                      std::pair{2300, 324}},
        PlacementCase{"LargerThanTheScreenShrinks",
                      {.width = 5000, .height = 3000, .position = LogicalPosition{0, 0}},
                      kTwoMonitors,
                      1920,
                      1050,
                      std::pair{0, 30}},
        PlacementCase{"WithoutAPlaceOnlyFitsTheFirstMonitor",
                      {.width = 5000, .height = 700},
                      kTwoMonitors,
                      1920,
                      700,
                      std::nullopt},
        PlacementCase{"ScaledMonitorInLogicalPixels",
                      {.width = 2000, .height = 700, .position = LogicalPosition{10, 10}},
                      {monitor_at(0, 0, 2560, 1600, 2)},
                      1280,
                      700,
                      std::pair{0, 15}},
        PlacementCase{"NoMonitorDropsThePlace",
                      {.width = 900, .height = 700, .position = LogicalPosition{100, 200}},
                      {},
                      900,
                      700,
                      std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlacementKeeps, TheStateAndZoomItDoesNotPlace) {
  // The size fits the first monitor and there is no place to correct, so nothing in this record
  // needs changing.
  const WindowRecord placed = placed_on_monitors(
      {.width = 900, .height = 700, .maximized = true, .zoom_level = 1.5}, kTwoMonitors);
  EXPECT_TRUE(placed.maximized);
  EXPECT_DOUBLE_EQ(placed.zoom_level, 1.5);
}

}  // namespace
}  // namespace parvane::shell
