// What a page hears for each event of its window: the names every page listens for, with the
// payloads such listeners read.
#include <gtest/gtest.h>

#include "bridge/plugins/window_plugins.hpp"
#include "bridge/role_names.hpp"

namespace parvane::bridge {
namespace {

using framework::WindowEvent;
using Kind = framework::WindowEventKind;

TEST(WindowLifecycleEvent, EveryKindHasItsNameAndPayload) {
  // A space, UTF-8 letters outside ASCII and a line break must all come through unchanged. In the
  // second path the hex escape \xA9 ends where it does only because t is no hex digit.
  const std::vector<std::string> paths = {"/home/u/a b.txt", "/home/u/\xC3\xA9t\xC3\xA9",
                                          "/home/u/two\nlines"};
  const struct {
    WindowEvent event;
    std::string name;
    // nullptr gives a JSON null, the payload of an event that has nothing to tell. A drop without
    // files still carries an empty array, not null, and a size is passed on unscaled: 2560 by 1640
    // at scale 2 stays 2560 by 1640.
    Json payload;
  } cases[] = {
      {{.kind = Kind::created}, "window-created", nullptr},
      {{.kind = Kind::webview_created}, "webview-created", nullptr},
      {{.kind = Kind::resized, .size = {640, 480}}, "resize", {{"width", 640}, {"height", 480}}},
      {{.kind = Kind::moved, .position = {-5, 7}}, "move", {{"x", -5}, {"y", 7}}},
      {{.kind = Kind::focused}, "focus", nullptr},
      {{.kind = Kind::blurred}, "blur", nullptr},
      {{.kind = Kind::theme_changed, .theme = "dark"}, "theme-changed", "dark"},
      {{.kind = Kind::close_requested}, "close-requested", nullptr},
      {{.kind = Kind::destroyed}, "destroyed", nullptr},
      {{.kind = Kind::scale_changed, .size = {2560, 1640}, .scale_factor = 2},
       "scale-change",
       {{"scaleFactor", 2.0}, {"size", {{"width", 2560}, {"height", 1640}}}}},
      {{.kind = Kind::drag_entered, .position = {10, 20}, .paths = paths},
       "drag-enter",
       {{"paths", paths}, {"position", {{"x", 10}, {"y", 20}}}}},
      {{.kind = Kind::drag_over, .position = {11, 21}, .paths = paths},
       "drag-over",
       {{"paths", paths}, {"position", {{"x", 11}, {"y", 21}}}}},
      {{.kind = Kind::drag_dropped, .position = {12, 22}, .paths = {}},
       "drag-drop",
       {{"paths", Json::array()}, {"position", {{"x", 12}, {"y", 22}}}}},
      {{.kind = Kind::drag_left}, "drag-leave", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<WindowLifecycleEvent> heard = window_lifecycle_event(c.event);
    // This asserts because the next lines dereference the optional; the first kind without an
    // event ends the whole test, so the cases after it go unchecked.
    ASSERT_TRUE(heard) << c.name;
    EXPECT_EQ(heard->name, std::string(names::kWindowEventPrefix) + c.name);
    EXPECT_EQ(heard->payload, c.payload) << c.name;
  }
}

// The zoom is the user's and the window record's business; the page sees its size change.
TEST(WindowLifecycleEvent, AZoomIsNoEventOfThePage) {
  // The answer here is an empty optional, not an event with an empty name or payload, so a caller
  // has to check before it reads.
  EXPECT_FALSE(window_lifecycle_event({.kind = Kind::zoom_changed, .zoom_level = 1.25}));
}

}  // namespace
}  // namespace parvane::bridge
