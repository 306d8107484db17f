// The browser basics users reach for: F5 and Ctrl+R reload the page (a count the page keeps in
// sessionStorage shows each load), Ctrl+plus, Ctrl with the wheel and Ctrl+0 zoom it (at the
// same window size the page has fewer CSS pixels across), and the zoom is there after a
// restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installed_shell.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;

class BrowserBasics : public InstalledShellTest {
 protected:
  BrowserBasics() {
    install_node();
    install_web_app(fixture_path("daily-webapp"));
  }

  std::unique_ptr<Child> start_basics() { return start_on_basics({}); }
  std::unique_ptr<Child> start_on_basics(std::map<std::string, std::string> env) {
    env["WEBAPP_PAGE"] = "basics";
    auto shell = start({.extra_env = env});
    // A search is asked again: xdotool gives up on the whole search when some other window goes
    // while it looks.
    std::vector<std::string> windows;
    wait_until([&] { return !(windows = find_windows("Parvane")).empty(); }, 60s);
    window_ = windows.empty() ? std::string() : windows.front();
    return shell;
  }

  // Presses `keys` (xdotool's names) in the shell's window; without a window manager the window
  // gets the focus from the test.
  void press(const std::string& keys) {
    EXPECT_EQ(run_command({"xdotool", "windowfocus", "--sync", window_, "key", keys}).exit_code, 0);
  }
  // Turns the wheel up (button 4) over the page with Ctrl held.
  void ctrl_wheel_up() {
    EXPECT_EQ(run_command({"xdotool", "mousemove", "--window", window_, "300", "300", "keydown",
                           "ctrl", "click", "4", "keyup", "ctrl"})
                  .exit_code,
              0);
  }

  // The `count`th load of the page (over every start): how many loads its session had, and its
  // width in CSS pixels.
  Json load(std::size_t count) {
    const std::vector<Json> reports = wait_for_reports("basics", count, 30s);
    EXPECT_EQ(reports.size(), count) << log() << shell_output();
    return reports.size() == count ? reports.back() : Json{{"loads", -1}, {"innerWidth", -1}};
  }
  // The page's width in CSS pixels once it has been resized away from `before`.
  int width_after(int before) {
    int width = before;
    wait_until(
        [&] {
          const std::vector<Json> all = wait_for_reports("resized", 1000, 0ms);
          width = all.empty() ? before : all.back()["innerWidth"].get<int>();
          return width != before;
        },
        30s);
    EXPECT_NE(width, before) << "the page was not resized";
    return width;
  }

  std::string window_;
};

TEST_F(BrowserBasics, ReloadKeysReloadAndTheZoomIsKeptAcrossARestart) {
  auto shell = start_basics();
  ASSERT_FALSE(window_.empty()) << log() << shell_output();
  ASSERT_EQ(load(1)["loads"], 1);
  const int own_width = load(1)["innerWidth"];
  EXPECT_EQ(own_width, 1280);

  press("F5");
  EXPECT_EQ(load(2)["loads"], 2);
  press("ctrl+r");
  EXPECT_EQ(load(3)["loads"], 3);
  press("ctrl+shift+r");
  EXPECT_EQ(load(4)["loads"], 4);

  // 110 %: the same window holds fewer CSS pixels.
  press("ctrl+plus");
  const int zoomed_width = width_after(own_width);
  EXPECT_NEAR(zoomed_width, own_width / 1.1, 2);
  close(*shell);

  // A new start: a new session (the count starts again), the same zoom.
  shell = start_basics();
  ASSERT_EQ(load(5)["loads"], 1);
  EXPECT_EQ(load(5)["innerWidth"], zoomed_width);

  // Ctrl with the wheel zooms on (125 %); Ctrl+minus and Ctrl+0 come back.
  ctrl_wheel_up();
  const int wheel_width = width_after(zoomed_width);
  EXPECT_NEAR(wheel_width, own_width / 1.25, 2);
  press("ctrl+minus");
  EXPECT_EQ(width_after(wheel_width), zoomed_width);
  press("ctrl+0");
  EXPECT_EQ(width_after(zoomed_width), own_width);
  close(*shell);

  // Back at the page's own size, and so it stays.
  shell = start_basics();
  ASSERT_EQ(load(6)["loads"], 1);
  EXPECT_EQ(load(6)["innerWidth"], own_width);
  close(*shell);
}

// F12 opens the web inspector and closes it again where it is offered: in a debug build always,
// in a release build only when the maker asks with PARVANE_INSPECTOR=1. The engine docks it in
// the window, so the page's area shrinks while it is open. Where it is not offered, the key is
// the page's and the page keeps its whole area.
TEST_F(BrowserBasics, TheInspectorOpensOnlyWhereItIsOffered) {
#ifdef NDEBUG
  constexpr bool kDebugBuild = false;
#else
  constexpr bool kDebugBuild = true;
#endif
  // The page's latest area in CSS pixels, width times height.
  const auto page_area = [&] {
    const std::vector<Json> resized = wait_for_reports("resized", 1000, 0ms);
    return resized.empty()
               ? 1280 * 820
               : resized.back()["innerWidth"].get<int>() * resized.back()["innerHeight"].get<int>();
  };
  for (const char* variable : {"1", "0"}) {
    SCOPED_TRACE(variable);
    const bool offered = kDebugBuild || std::string(variable) == "1";
    auto shell = start_on_basics({{"PARVANE_INSPECTOR", variable}});
    ASSERT_FALSE(window_.empty()) << log() << shell_output();
    ASSERT_FALSE(wait_for_reports("basics", 1, 60s).empty()) << log() << shell_output();
    press("F12");
    if (offered) {
      EXPECT_TRUE(wait_until([&] { return page_area() < 1280 * 820; }, 30s));
      press("F12");
      EXPECT_TRUE(wait_until([&] { return page_area() == 1280 * 820; }, 30s));
    } else {
      // A generous wait for something that must not come: the inspector came within a second
      // or two wherever it was offered.
      std::this_thread::sleep_for(5s);
      EXPECT_EQ(page_area(), 1280 * 820);
    }
    close(*shell);
    fs::remove(root_ / "report");
  }
}

}  // namespace
}  // namespace parvane::testing
