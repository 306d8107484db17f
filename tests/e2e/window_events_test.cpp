// The window-lifecycle events that come from the desktop rather than from the page: files
// dragged from another program onto the real window, and the display's scale changing under it.
// Another GTK program drags (drag_source), a settings daemon changes the scale (x_settings), and
// xdotool moves the pointer, all on the test's X display.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "bridge/role_names.hpp"
#include "bridge_host_fixture.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// The page reports every window event it hears as "<event>-<how many so far>", with its payload.
const std::string kListeningPage =
    "<script>\nconst prefix = " + Json(std::string(bridge::names::kWindowEventPrefix)).dump() +
    ";\n" + R"js(
  const counts = {};
  const names = ['drag-enter', 'drag-over', 'drag-drop', 'drag-leave', 'scale-change'];
  (async () => {
    for (const name of names) {
      await B.invoke('plugin:event|listen', {
        event: prefix + name, target: {kind: 'Any'},
        handler: B.transformCallback((e) => {
          counts[name] = (counts[name] || 0) + 1;
          report(name + '-' + counts[name], e.payload);
          // Still here, on this page, a moment after the drop.
          if (name === 'drag-drop') {
            setTimeout(() => report('after-drop', location.href), 500);
          }
        })});
    }
    report('listening', location.href);
  })();
</script>)js";

bool xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_command(argv).exit_code == 0;
}

// Moves the pointer to (x, y) in a few steps, as a hand does: a drag needs motion to follow.
void glide_to(int from_x, int from_y, int x, int y) {
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    xdotool({"mousemove", std::to_string(from_x + (x - from_x) * step / kSteps),
             std::to_string(from_y + (y - from_y) * step / kSteps)});
    std::this_thread::sleep_for(40ms);
  }
}

class WindowEventsTest : public BridgeHostTest {
 protected:
  // The page's window, moved clear of the drag source at the screen's top-left corner.
  // `more` goes into the page after the listeners.
  void open_window(const std::string& more = "") {
    add_page("events.html", kListeningPage + more);
    host_ = start({"main=parvane://localhost/events.html"});
    page_url_ = report("listening");
    std::vector<std::string> windows;
    ASSERT_TRUE(wait_until([&] { return !(windows = find_windows("Bridge main")).empty(); }, 10s));
    ASSERT_TRUE(xdotool({"windowmove", "--sync", windows.front(), std::to_string(kWindowX),
                         std::to_string(kWindowY)}));
  }

  // A drag source window offering `paths`, once it is on the screen.
  std::unique_ptr<Child> drag_source(const std::vector<fs::path>& paths,
                                     const std::vector<std::string>& links = {}) {
    std::vector<std::string> argv = {(bin_dir() / "drag_source").string()};
    for (const fs::path& path : paths) {
      argv.push_back(path.string());
    }
    argv.insert(argv.end(), links.begin(), links.end());
    const fs::path output = home_ / ("drag-source-" + std::to_string(++sources_));
    auto source = std::make_unique<Child>(
        ChildOptions{.argv = argv, .set_env = {{"NO_AT_BRIDGE", "1"}}, .output_file = output});
    EXPECT_TRUE(wait_until([&] { return read_text(output).starts_with("ready"); }, 10s));
    return source;
  }

  static constexpr int kWindowX = 400;
  static constexpr int kWindowY = 300;
  std::unique_ptr<Child> host_;
  Json page_url_;
  int sources_ = 0;
};

TEST_F(WindowEventsTest, FilesDraggedOntoTheWindowReachThePageAndTheWebViewStaysOnItsPage) {
  // Names as users have them: spaces, other scripts, a line feed, a link, a folder, and a name
  // from an old system whose bytes are no UTF-8 (the page gets U+FFFD in their place).
  const fs::path files = home_ / "dropped";
  const std::vector<fs::path> paths = {
      files / "annual report.pdf", files / "\xD9\xBE\xD8\xB1\xD9\x88\xD8\xA7\xD9\x86\xD9\x87.txt",
      files / "two\nlines",        files / "link to report",
      files / "a folder",          files / "old \xFF name"};
  write_text(paths[0], "%PDF-1.4\n");
  write_text(paths[1], "text\n");
  write_text(paths[2], "odd\n");
  fs::create_symlink(paths[0], paths[3]);
  fs::create_directories(paths[4]);
  write_text(paths[5], "old\n");
  std::vector<std::string> expected;
  for (const fs::path& path : paths) {
    expected.push_back(path.string());
  }
  expected.back() = (files / "old \xEF\xBF\xBD name").string();
  open_window();
  // A web link among them names no file: it is left out.
  auto source = drag_source(paths, {"https://example.invalid/page"});

  // Press in the source, carry the files over the window and let go there.
  xdotool({"mousemove", "100", "100"});
  xdotool({"mousedown", "1"});
  glide_to(100, 100, kWindowX + 100, kWindowY + 100);
  glide_to(kWindowX + 100, kWindowY + 100, kWindowX + 120, kWindowY + 110);
  xdotool({"mouseup", "1"});

  Json entered = report("drag-enter-1", 10s);
  EXPECT_EQ(entered["paths"], Json(expected));
  Json over = report("drag-over-1", 10s);
  EXPECT_EQ(over["paths"], Json(expected));
  Json dropped = report("drag-drop-1", 10s);
  EXPECT_EQ(dropped["paths"], Json(expected));
  EXPECT_EQ(dropped["position"], (Json{{"x", 120}, {"y", 110}}));
  // WebKit never saw the drop: the page is where it was.
  EXPECT_EQ(report("after-drop", 10s), page_url_);
}

TEST_F(WindowEventsTest, FilesCarriedOverTheWindowAndAwayAgainLeaveIt) {
  write_text(home_ / "kept.txt", "kept\n");
  open_window();
  auto source = drag_source({home_ / "kept.txt"});

  xdotool({"mousemove", "100", "100"});
  xdotool({"mousedown", "1"});
  glide_to(100, 100, kWindowX + 50, kWindowY + 50);
  EXPECT_EQ(report("drag-enter-1", 10s)["paths"], Json({(home_ / "kept.txt").string()}));
  // Back to where it came from, and let go there: the drag is taken away.
  glide_to(kWindowX + 50, kWindowY + 50, 100, 100);
  xdotool({"mouseup", "1"});

  EXPECT_EQ(report("drag-leave-1", 10s), nullptr);
  EXPECT_FALSE(server_.wait_for_post("/report/drag-drop-1", 1s));
}

// A page's own drag of a link is the page's: it reaches the page's drop zone, and the window
// tells of no files.
TEST_F(WindowEventsTest, ALinkDraggedInsideThePageStaysThePages) {
  open_window(R"(
    <style>body { margin: 0 } div { position: absolute; width: 100px; height: 100px; }</style>
    <div id="link" draggable="true" style="left: 0; top: 0; background: #aaf">link</div>
    <div id="zone" style="left: 300px; top: 0; background: #afa">zone</div>
    <script>
      document.getElementById('link').addEventListener('dragstart', (e) => {
        e.dataTransfer.setData('text/uri-list', 'https://example.invalid/dragged');
      });
      const zone = document.getElementById('zone');
      zone.addEventListener('dragover', (e) => e.preventDefault());
      zone.addEventListener('drop', (e) => {
        e.preventDefault();
        report('page-drop', e.dataTransfer.getData('text/uri-list'));
      });
    </script>)");

  xdotool({"mousemove", std::to_string(kWindowX + 50), std::to_string(kWindowY + 50)});
  xdotool({"mousedown", "1"});
  glide_to(kWindowX + 50, kWindowY + 50, kWindowX + 350, kWindowY + 50);
  glide_to(kWindowX + 350, kWindowY + 50, kWindowX + 360, kWindowY + 60);
  xdotool({"mouseup", "1"});

  EXPECT_EQ(report("page-drop", 10s), "https://example.invalid/dragged");
  EXPECT_FALSE(server_.wait_for_post("/report/drag-enter-1", 500ms));
}

TEST_F(WindowEventsTest, AChangeOfTheDisplaysScaleReachesThePageWithTheNewSize) {
  // The settings daemon comes first, as on a desktop: the window starts at its scale.
  const fs::path settings_output = home_ / "x-settings";
  Child settings(ChildOptions{
      .argv = {(bin_dir() / "x_settings").string(), "1", "2", "2", "1", "0", "-3", "3"},
      .output_file = settings_output});
  ASSERT_TRUE(wait_until([&] { return read_text(settings_output).starts_with("ready"); }, 10s))
      << read_text(settings_output);
  open_window();

  ::kill(settings.pid(), SIGUSR1);
  EXPECT_EQ(report("scale-change-1", 10s),
            (Json{{"scaleFactor", 2}, {"size", {{"width", 1280}, {"height", 960}}}}));
  // The same factor again is no change.
  ::kill(settings.pid(), SIGUSR1);
  ASSERT_TRUE(
      wait_until([&] { return read_text(settings_output).ends_with("set 2\nset 2\n"); }, 10s));
  ::kill(settings.pid(), SIGUSR1);
  EXPECT_EQ(report("scale-change-2", 10s),
            (Json{{"scaleFactor", 1}, {"size", {{"width", 640}, {"height", 480}}}}));
  // Factors no display can have are ignored; the window keeps its scale and goes on.
  for (const char* unusable : {"set 0\n", "set -3\n"}) {
    ::kill(settings.pid(), SIGUSR1);
    ASSERT_TRUE(wait_until([&] { return read_text(settings_output).ends_with(unusable); }, 10s));
  }
  EXPECT_FALSE(server_.wait_for_post("/report/scale-change-3", 1s));
  ::kill(settings.pid(), SIGUSR1);
  EXPECT_EQ(report("scale-change-3", 10s),
            (Json{{"scaleFactor", 3}, {"size", {{"width", 1920}, {"height", 1440}}}}));
  EXPECT_FALSE(server_.wait_for_post("/report/scale-change-4", 500ms));
}

}  // namespace
}  // namespace parvane::testing
