/*
 * Checks which browser action a key or wheel input leads to, and how the page zoom moves between
 * its levels. browser_command takes the input, the current zoom and whether the inspector is
 * allowed, and returns an action together with the zoom level to go to. The table looks at the
 * action alone; the resulting levels and the rules for odd zoom values have their own tests
 * further down.
 */
#include "framework/browser_keys.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "framework/page_zoom.hpp"

namespace parvane::framework {
namespace {

using Key = BrowserKey;
using Action = BrowserAction;

// The name becomes the last part of the test's name through the lambda that ends the table, so it
// must be unique and hold only letters, digits and underscores.
struct KeyCase {
  const char* name;
  BrowserInput input;
  Action action;
};

class BrowserKeys : public ::testing::TestWithParam<KeyCase> {};

// The starting zoom matters: Ctrl with zero gives none here because the page is already at the
// default, while from 2.5 the same keys go back to 1.
TEST_P(BrowserKeys, ChooseTheActionAtTheDefaultZoomWithTheInspectorAllowed) {
  EXPECT_EQ(browser_command(GetParam().input, kDefaultZoom, true).action, GetParam().action);
}

// Modifiers count as much as the key: an extra Alt on Ctrl+R, or Ctrl on F5, leaves the input
// without an action. Ctrl with plus works with and without Shift, since many keyboard layouts need
// Shift to type a plus.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserKeys,
    ::testing::Values(
        KeyCase{"F5", {.key = Key::f5}, Action::reload},
        KeyCase{"CtrlR", {.key = Key::r, .control = true}, Action::reload},
        KeyCase{"CtrlShiftR",
                {.key = Key::r, .control = true, .shift = true},
                Action::reload_bypassing_cache},
        KeyCase{"PlainR", {.key = Key::r}, Action::none},
        KeyCase{"CtrlAltR", {.key = Key::r, .control = true, .alt = true}, Action::none},
        KeyCase{"CtrlF5", {.key = Key::f5, .control = true}, Action::none},
        KeyCase{"CtrlPlus", {.key = Key::plus, .control = true}, Action::zoom},
        KeyCase{"CtrlShiftPlus", {.key = Key::plus, .control = true, .shift = true}, Action::zoom},
        KeyCase{"CtrlEquals", {.key = Key::equals, .control = true}, Action::zoom},
        KeyCase{"CtrlMinus", {.key = Key::minus, .control = true}, Action::zoom},
        KeyCase{"CtrlWheelUp", {.key = Key::wheel_up, .control = true}, Action::zoom},
        KeyCase{"CtrlWheelDown", {.key = Key::wheel_down, .control = true}, Action::zoom},
        KeyCase{"PlainWheel", {.key = Key::wheel_up}, Action::none},
        KeyCase{"PlainPlus", {.key = Key::plus}, Action::none},
        KeyCase{"CtrlZeroAtDefault", {.key = Key::zero, .control = true}, Action::none},
        KeyCase{"F12", {.key = Key::f12}, Action::toggle_inspector},
        KeyCase{"CtrlShiftI",
                {.key = Key::i, .control = true, .shift = true},
                Action::toggle_inspector},
        KeyCase{"CtrlI", {.key = Key::i, .control = true}, Action::none},
        KeyCase{"Other", {.key = Key::other, .control = true}, Action::none}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserKeysInspector, StayWithThePageWhenTheInspectorIsNotAllowed) {
  EXPECT_EQ(browser_command({.key = Key::f12}, 1, false).action, Action::none);
  EXPECT_EQ(browser_command({.key = Key::i, .control = true, .shift = true}, 1, false).action,
            Action::none);
  // Reloading does not depend on the inspector's permission.
  EXPECT_EQ(browser_command({.key = Key::f5}, 1, false).action, Action::reload);
}

TEST(BrowserKeysInspector, IsOfferedByDebugBuildsAndByReleaseBuildsOnlyWhenAskedForWithOne) {
  EXPECT_TRUE(inspector_allowed(true, std::nullopt));
  EXPECT_TRUE(inspector_allowed(true, "0"));
  EXPECT_TRUE(inspector_allowed(false, "1"));
  // Without a debug build only the exact text 1 opens the inspector; it is not trimmed or read as
  // a number or truth value, so " 1" and "true" are refused. A debug build allows it even for "0".
  for (const char* value : {"", "0", "true", "yes", " 1", "1 ", "2"}) {
    EXPECT_FALSE(inspector_allowed(false, std::string(value))) << value;
  }
  EXPECT_FALSE(inspector_allowed(false, std::nullopt));
}

TEST(BrowserKeysZoom, StepThroughTheLevelsAndStopAtTheLimits) {
  const auto after = [](BrowserInput input, double zoom) {
    return browser_command(input, zoom, false);
  };
  EXPECT_DOUBLE_EQ(after({.key = Key::plus, .control = true}, 1).zoom_level, 1.1);
  EXPECT_DOUBLE_EQ(after({.key = Key::minus, .control = true}, 1).zoom_level, 0.9);
  EXPECT_DOUBLE_EQ(after({.key = Key::wheel_up, .control = true}, 1.1).zoom_level, 1.25);
  EXPECT_DOUBLE_EQ(after({.key = Key::zero, .control = true}, 2.5).zoom_level, 1);
  // At either end the action itself is none, so no zoom to the unchanged level is asked for.
  EXPECT_EQ(after({.key = Key::plus, .control = true}, kMaxZoom).action, Action::none);
  EXPECT_EQ(after({.key = Key::minus, .control = true}, kMinZoom).action, Action::none);
}

TEST(PageZoom, GoesToTheNearestStepFromALevelBetweenSteps) {
  EXPECT_DOUBLE_EQ(next_zoom_step(1.05, true), 1.1);
  EXPECT_DOUBLE_EQ(next_zoom_step(1.05, false), 1);
  // A level just past a step counts as beyond it, so going up from 1.1000001 leads to 1.25.
  EXPECT_DOUBLE_EQ(next_zoom_step(1.1000001, true), 1.25);
  // No step lies between 2.9 and the upper limit, nor between 0.31 and the lower one, so both land
  // on the limit itself.
  EXPECT_DOUBLE_EQ(next_zoom_step(2.9, true), kMaxZoom);
  EXPECT_DOUBLE_EQ(next_zoom_step(0.31, false), kMinZoom);
}

TEST(PageZoom, TakesTheDefaultForLevelsOutsideTheLimits) {
  // NaN needs its own case: it compares false with every number, so a check for "below the minimum
  // or above the maximum" would let it through.
  for (double level : {0.0, -1.0, 0.1, 3.5, 1e300, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
    EXPECT_DOUBLE_EQ(valid_zoom_or_default(level), kDefaultZoom) << level;
  }
  EXPECT_DOUBLE_EQ(valid_zoom_or_default(1.25), 1.25);
  // Stepping up from NaN gives the same 1.1 as stepping up from the default level.
  EXPECT_DOUBLE_EQ(next_zoom_step(std::numeric_limits<double>::quiet_NaN(), true), 1.1);
}

}  // namespace
}  // namespace parvane::framework
