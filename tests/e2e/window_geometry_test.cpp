// The main window comes back as the user left it: its size and place are kept in the data
// folder when it closes and restored at the next start, brought back onto the screen when the
// record says otherwise, and the first start's size when the record is of no use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "installed_shell.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;

struct Geometry {
  int x = -1;
  int y = -1;
  int width = -1;
  int height = -1;
};

class WindowGeometry : public InstalledShellTest {
 protected:
  WindowGeometry() {
    install_node();
    install_web_app(fixture_path("daily-webapp"));
  }

  // Starts the shell (this data folder's `number`th start) and waits for its page.
  std::unique_ptr<Child> start_and_wait(std::size_t number) {
    auto shell = start({.extra_env = {{"WEBAPP_PAGE", "basics"}}});
    EXPECT_EQ(wait_for_reports("basics", number, 60s).size(), number) << log() << shell_output();
    // A search is asked again: xdotool gives up on the whole search when some other window goes
    // while it looks.
    std::vector<std::string> windows;
    wait_until([&] { return !(windows = find_windows("Parvane")).empty(); }, 30s);
    window_ = windows.empty() ? std::string() : windows.front();
    return shell;
  }

  // The window's place and size on the screen, as the X server has them (there is no window
  // manager, so no frame: the window is its page's area).
  Geometry geometry() const {
    const std::string text =
        run_command({"xdotool", "getwindowgeometry", "--shell", window_}).output;
    Geometry found;
    const auto value = [&](const char* name) {
      std::smatch match;
      const std::regex line(std::string(name) + "=(-?[0-9]+)");
      return std::regex_search(text, match, line) ? std::stoi(match[1]) : -1;
    };
    found.x = value("X");
    found.y = value("Y");
    found.width = value("WIDTH");
    found.height = value("HEIGHT");
    return found;
  }

  fs::path record() const { return data_dir() / "window-state.json"; }

  std::string window_;
};

TEST_F(WindowGeometry, AResizedAndMovedWindowComesBackAsItWasLeft) {
  auto shell = start_and_wait(1);
  ASSERT_FALSE(window_.empty());
  EXPECT_EQ(geometry().width, 1280);
  EXPECT_EQ(geometry().height, 820);

  run_command({"xdotool", "windowsize", "--sync", window_, "900", "640"});
  run_command({"xdotool", "windowmove", "--sync", window_, "150", "120"});
  EXPECT_TRUE(wait_until(
      [&] {
        const Geometry now = geometry();
        return now.width == 900 && now.height == 640 && now.x == 150 && now.y == 120;
      },
      10s));
  // What the page sees follows the window: the record is written from the same events.
  EXPECT_TRUE(wait_until(
      [&] {
        const std::vector<Json> resized = wait_for_reports("resized", 1000, 0ms);
        return !resized.empty() && resized.back()["innerWidth"] == 900;
      },
      10s));
  close(*shell);
  const Json written = Json::parse(read_text(record()), nullptr, false);
  EXPECT_EQ(written["width"], 900) << written;
  EXPECT_EQ(written["height"], 640);
  EXPECT_EQ(written["x"], 150);
  EXPECT_EQ(written["y"], 120);
  EXPECT_EQ(fs::status(record()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  shell = start_and_wait(2);
  const Geometry restored = geometry();
  EXPECT_EQ(restored.width, 900);
  EXPECT_EQ(restored.height, 640);
  EXPECT_EQ(restored.x, 150);
  EXPECT_EQ(restored.y, 120);
  EXPECT_EQ(wait_for_reports("basics", 2, 0ms).back()["innerWidth"], 900);
  close(*shell);
}

TEST_F(WindowGeometry, ARecordOffTheScreenOrOfNoUseStillShowsTheWholeWindow) {
  struct Case {
    const char* record;
    Geometry expected;
  };
  // The screen is 1920x1080 (Xvfb's, see the tests' xvfb-run).
  const Case cases[] = {
      {R"({"width":4000,"height":3000,"x":6000,"y":-5000})", {0, 0, 1920, 1080}},
      {R"({"width":800,"height":600,"x":1800,"y":900})", {1120, 480, 800, 600}},
      {R"({"width":"wide","height":-4,"zoom":"big"})", {-1, -1, 1280, 820}},
      {"\x01garbage", {-1, -1, 1280, 820}},
      {"", {-1, -1, 1280, 820}},
  };
  std::size_t starts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    write_text(record(), c.record);
    auto shell = start_and_wait(++starts);
    const Geometry shown = geometry();
    EXPECT_EQ(shown.width, c.expected.width);
    EXPECT_EQ(shown.height, c.expected.height);
    if (c.expected.x >= 0) {
      EXPECT_EQ(shown.x, c.expected.x);
      EXPECT_EQ(shown.y, c.expected.y);
    }
    // The page is at its own size whatever the record said of the zoom.
    EXPECT_EQ(wait_for_reports("basics", starts, 0ms).back()["innerWidth"], shown.width);
    close(*shell);
  }
  EXPECT_THAT(log(), ::testing::HasSubstr("window_record_error=the window record is not a JSON "
                                          "object"));
}

}  // namespace
}  // namespace parvane::testing
