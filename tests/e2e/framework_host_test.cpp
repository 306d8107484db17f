// The framework's GTK backend in a real process under Xvfb: the setup step, the exit code,
// close requests, fatal errors in callbacks, the initialization script, restart and the
// windows' title and size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "installed_shell.hpp"
#include "platform/panic.hpp"
#include "support/child_process.hpp"
#include "support/http_test_server.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Names the folder under .local/share that app_data_dir() points to. The check that this folder is
// absent only means something while this equals the identifier the host runs with; the
// is_directory check after the window closes is what would show a mismatch.
constexpr const char* kIdentifier = "com.example.window-shell-host";

// Each test runs the host as a child process and learns what happened inside it from two files in
// the test's home: "events" and "panics". GoogleTest builds a new fixture for each test, so tests
// share nothing, but the cases looped over inside one test do share the home and its files.
class FrameworkHostTest : public ::testing::Test {
 protected:
  FrameworkHostTest() { server_.add_page("/", "<!doctype html><p>hello</p>"); }

  // Runs the host with `arguments` in a home of its own, so that its app data folder and the
  // sandbox's leftovers stay inside the test's folder.
  std::unique_ptr<Child> start(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& unset_env = {}) {
    // The program's own path goes first as argv[0]; the mode word and its operands follow.
    std::vector<std::string> argv = {(bin_dir() / "framework_host").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A set XDG variable takes precedence over HOME. Left in place, it would send data outside the
    // test's folder, and app_data_dir(), which is built from home_, would look in the wrong place.
    std::vector<std::string> unset = {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME",
                                      "XDG_RUNTIME_DIR"};
    // A case may name HOME here although it is also set below. The case that expects "unknown
    // path" depends on the removal winning over the setting.
    unset.insert(unset.end(), unset_env.begin(), unset_env.end());
    return std::make_unique<Child>(
        ChildOptions{.argv = argv,
                     .set_env = {{"HOME", home_.path().string()},
                                 {"NO_AT_BRIDGE", "1"},
                                 {"PARVANE_TEST_EVENTS", (home_ / "events").string()},
                                 {"PARVANE_TEST_PANICS", (home_ / "panics").string()}},
                     .unset_env = unset,
                     .output_file = home_ / "output"});
  }

  // Read from disk again on each call, so a wait that polls it sees lines the host has added
  // since.
  std::string events() const { return read_text(home_ / "events"); }
  std::string panics() const { return read_text(home_ / "panics"); }
  fs::path app_data_dir() const { return home_ / ".local" / "share" / kIdentifier; }

  // The X window titled `title`, once it has appeared.
  std::string wait_for_window(const std::string& title) {
    // Stays empty when the wait runs out. The result of wait_until is not looked at, so callers
    // have to test the returned id for emptiness.
    std::string found;
    wait_until(
        [&] {
          // A search that trips over a window going away reports an X error instead of ids.
          for (const std::string& id : find_windows(title)) {
            // An id such as "4194307" is digits throughout and gives npos. A line of error text
            // has a letter or a space somewhere, so it is passed over and the search is repeated.
            if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) {
              found = id;
              return true;
            }
          }
          return false;
        },
        30s);
    return found;
  }

  // Every named top-level window with its name, for a failure's message.
  static std::string window_names() {
    // The pattern "." needs at least one character, so windows with an empty name are left out.
    // Each name keeps the newline xdotool prints after it, inside the quotes.
    std::string names;
    for (const std::string& id :
         lines_of(run_command({"xdotool", "search", "--name", "."}).output)) {
      names += id + "=\"" + run_command({"xdotool", "getwindowname", id}).output + "\" ";
    }
    return names;
  }

  // Waits for the window first, because a host that has just started may not have one yet. A
  // failed ASSERT here leaves only this helper: the test carries on and normally fails again when
  // it waits for the exit.
  void close_window(const std::string& title) {
    ASSERT_FALSE(wait_for_window(title).empty())
        << "no window titled " << title << "; host output:\n"
        << read_text(home_ / "output") << "fatal errors:\n"
        << panics();
    EXPECT_EQ(run_command({(bin_dir() / "x_close_window").string(), title}).exit_code, 0);
  }

  // Compares the whole file, not its end, so `expected` must hold every line since the file was
  // last removed. If the host writes a further line before a poll sees the match, the wait runs
  // its full 30 seconds and the check then shows the difference.
  void wait_for_events(const std::string& expected) {
    wait_until([&] { return events() == expected; }, 30s);
    EXPECT_EQ(events(), expected);
  }

  // The tests keep their Child in a local variable, which is destroyed before these members, so
  // the home and the server outlast the Child object.
  TempDir home_;
  HttpTestServer server_;
};

// `events` is the complete text expected in the events file, not a part of it.
struct ExitCase {
  std::vector<std::string> arguments;
  int exit_code;
  std::string events;
};

TEST_F(FrameworkHostTest, TheProcessEndsWithTheCodeTheLoopWasEndedWith) {
  const ExitCase cases[] = {
      {{"exit", "7"}, 7, "setup windows=0\n"},
      {{"exit", "0"}, 0, "setup windows=0\n"},
      // From a worker thread, through dispatch.
      {{"dispatch", "9"}, 9, "task on main thread: yes\n"},
      // From a worker thread, while the setup step waits with the loop working.
      {{"pump", "4"}, 4, "task ran in the setup step's wait\nsetup step returns\n"},
  };
  for (const ExitCase& exit_case : cases) {
    SCOPED_TRACE(exit_case.arguments.front() + " " + exit_case.arguments.back());
    // Keeps one case from reading the lines of the case before it. On the first pass there is no
    // file, and fs::remove then simply returns false.
    fs::remove(home_ / "events");
    auto child = start(exit_case.arguments);
    // A timeout gives no value, which equals no exit code, so a host that hangs fails here. Once
    // it has exited its files are complete and can be read without polling.
    EXPECT_EQ(child->wait_for_exit(60s), exit_case.exit_code) << read_text(home_ / "output");
    EXPECT_EQ(events(), exit_case.events);
    EXPECT_EQ(panics(), "");
    // An application that never opened a window has no web data to keep.
    EXPECT_FALSE(fs::exists(app_data_dir()));
  }
}

// `unset_env` takes away what the case needs to fail, and `panics` is the full text the hook is
// expected to leave.
struct FatalCase {
  std::string name;
  std::vector<std::string> arguments;
  std::vector<std::string> unset_env;
  std::string panics;
};

TEST_F(FrameworkHostTest, AFatalErrorInAnyCallbackEndsTheLoopWith101AfterTheHookRan) {
  const std::string url = server_.url("/");
  // All cases end with the same exit code, so the recorded text is what tells them apart. Errors
  // from the setup step arrive wrapped in "Failed to setup app: ..."; those from a dispatched task
  // or a listener arrive bare.
  const FatalCase cases[] = {
      {"no display",
       {"windows", url, "400", "300", "main=No display"},
       {"DISPLAY"},
       "panic=Failed to setup app: error encountered during setup hook: failed to initialize GTK: "
       "cannot open display\n"},
      {"failed setup step",
       {"setup-error"},
       {},
       "panic=Failed to setup app: error encountered during setup hook: no server today\n"},
      {"no app data folder for the web view",
       {"windows", url, "400", "300", "main=No home"},
       {"HOME"},
       "panic=Failed to setup app: error encountered during setup hook: unknown path\n"},
      {"dispatched task", {"panic-in-task"}, {}, "panic=dispatched task failed\n"},
      {"close request listener", {"panic-on-close", url}, {}, "panic=listener failed\n"},
  };
  for (const FatalCase& fatal : cases) {
    SCOPED_TRACE(fatal.name);
    fs::remove(home_ / "panics");
    auto child = start(fatal.arguments, fatal.unset_env);
    EXPECT_EQ(child->wait_for_exit(60s), kFatalExitCode) << read_text(home_ / "output");
    EXPECT_EQ(panics(), fatal.panics);
  }
}

// `closed_from_outside` says whether the test has to send the close. In the other case the host
// closes its window itself, and waiting for that window from here could miss it.
struct CloseCase {
  std::string name;
  std::vector<std::string> arguments;
  bool closed_from_outside;
};

TEST_F(FrameworkHostTest, AClosedLastWindowIsAnnouncedThenDestroyedAndTheLoopEndsWith0) {
  const std::string url = server_.url("/");
  const CloseCase cases[] = {
      {"window manager's close message", {"windows", url, "400", "300", "main=Close me"}, true},
      {"request_close()", {"request-close", url}, false},
  };
  for (const CloseCase& close : cases) {
    SCOPED_TRACE(close.name);
    fs::remove(home_ / "events");
    auto child = start(close.arguments);
    if (close.closed_from_outside) {
      close_window("Close me");
    }
    EXPECT_EQ(child->wait_for_exit(60s), 0) << read_text(home_ / "output");
    // The counts fix the order: the window is still counted when the close is announced
    // (windows=1) and is gone when its destruction is (windows=0).
    EXPECT_EQ(events(),
              "setup windows=0\n"
              "close_requested main windows=1\n"
              "destroyed main windows=0\n");
  }
  // Web data went to the application's own folder, not to the program's default cache.
  EXPECT_TRUE(fs::is_directory(app_data_dir() / "webview" / "data"));
  EXPECT_FALSE(fs::exists(home_ / ".cache" / "framework_host"));
  EXPECT_FALSE(fs::exists(home_ / ".local" / "share" / "framework_host"));
}

TEST_F(FrameworkHostTest, TheLoopRunsOnUntilTheLastOfSeveralWindowsIsClosed) {
  // Each window argument is label=title. Events carry the label ("a"), while close_window() finds
  // the window by its title ("First window").
  auto child =
      start({"windows", server_.url("/"), "400", "300", "a=First window", "b=Second window"});
  close_window("First window");
  wait_for_events(
      "setup windows=0\n"
      "close_requested a windows=2\n"
      "destroyed a windows=1\n");
  // Means something only after the wait above: the first window's destruction is already recorded,
  // so a loop that ended with any window would be on its way out.
  EXPECT_TRUE(process_alive(child->pid()));
  close_window("Second window");
  EXPECT_EQ(child->wait_for_exit(60s), 0);
  EXPECT_EQ(events(),
            "setup windows=0\n"
            "close_requested a windows=2\n"
            "destroyed a windows=1\n"
            "close_requested b windows=1\n"
            "destroyed b windows=0\n");
}

TEST_F(FrameworkHostTest, ASecondWindowWithTheSameLabelIsRefused) {
  auto child = start({"duplicate-label", server_.url("/")});
  // The code is neither 0 nor kFatalExitCode: a duplicate label comes back as an error the host
  // can report, and does not end it as a fatal error would.
  EXPECT_EQ(child->wait_for_exit(60s), 3) << read_text(home_ / "output");
  EXPECT_EQ(events(), "second window: a window with label `main` already exists\n");
}

// Each document reports `typeof window.parvane` and its `desktop` member as its first script
// saw them; the frames report on their own origin, then tell the top document.
std::string report_script(const std::string& report_path, const std::string& then) {
  // `report_path` is pasted into a single-quoted JavaScript string, so a caller can close the
  // quote and add an expression, as the frame page does with location.hostname. The && keeps a
  // missing window.parvane from throwing: the body then reads "undefined undefined". `then` runs
  // only once the server has answered the POST.
  return "<script>fetch('" + report_path +
         "', {method: 'POST', body: typeof window.parvane + ' ' + String(window.parvane && "
         "window.parvane.desktop)}).then(() => { " +
         then + " });</script>";
}

TEST_F(FrameworkHostTest, TheInitializationScriptRunsFirstInEveryTopLevelDocumentAndNeverInFrames) {
  const std::string port = std::to_string(server_.port());
  // The host name in the report path keeps the two frames' reports apart. The "*" target lets the
  // message reach the top document from the foreign origin too. That document counts to 3: its own
  // report and one message from each frame.
  server_.add_page("/frame", "<!doctype html><head>" +
                                 report_script("/report/frame-' + location.hostname + '",
                                               "parent.postMessage('reported', '*');") +
                                 "</head>");
  // The top document moves on to a second one once it and both frames have reported.
  server_.add_page(
      "/top",
      "<!doctype html><head>" +
          report_script("/report/top", "window.reported = (window.reported || 0) + 1; next();") +
          "<script>function next() { if (window.reported === 3) location.href = '/second'; }\n"
          "addEventListener('message', () => { window.reported = (window.reported || 0) + 1; "
          "next(); });</script></head><body>"
          "<iframe src=\"/frame\"></iframe>"
          "<iframe src=\"http://localhost:" +
          port + "/frame\"></iframe></body>");
  // Loaded by navigation in the same window, so its report shows that the script runs for each new
  // top-level document and not just once per window.
  server_.add_page("/second",
                   "<!doctype html><head>" + report_script("/report/second", "") + "</head>");

  auto child = start({"windows", server_.url("/top"), "400", "300", "main=Scripts"});
  const struct {
    std::string report;
    std::string seen;
  } expected[] = {
      {"/report/top", "object true"},
      {"/report/frame-127.0.0.1", "undefined undefined"},
      {"/report/frame-localhost", "undefined undefined"},
      {"/report/second", "object true"},
  };
  for (const auto& [report, seen] : expected) {
    // A report that never arrives becomes "<no report>", so the failure names the missing path and
    // the loop goes on to the others.
    EXPECT_EQ(server_.wait_for_post(report, 60s).value_or("<no report>"), seen) << report;
  }
  close_window("Scripts");
  EXPECT_EQ(child->wait_for_exit(60s), 0);
}

// _NET_WM_ICON holds the width, the height and then 1024 pixels. The xprop format prints items 0
// and 1 (32, 32), item 2 (the first pixel) and item 1023 (a pixel near the end). 0xff112233 is
// 4279312947 in decimal.
TEST_F(FrameworkHostTest, AWindowHasItsTitleItsInnerSizeInLogicalPixelsAndTheDefaultIcon) {
  // The second title is UTF-8 beyond ASCII, written as bytes. A hex escape swallows every hex
  // digit after it, so the character following one must not be 0-9 or a-f; here they are "t", a
  // space and another escape.
  const struct {
    std::string title;
    int width;
    int height;
  } cases[] = {
      {"Parvane", 1280, 820},
      {"Fen\xC3\xAAtre \xE2\x9C\x93 deux", 640, 480},
  };
  for (const auto& [title, width, height] : cases) {
    SCOPED_TRACE(title);
    auto child = start({"windows", server_.url("/"), std::to_string(width), std::to_string(height),
                        "main=" + title});
    const std::string id = wait_for_window(title);
    ASSERT_FALSE(id.empty()) << "no window titled " << title << "; host "
                             << (process_alive(child->pid()) ? "running" : "ended")
                             << "; windows: " << window_names() << "; host output:\n"
                             << read_text(home_ / "output") << "fatal errors:\n"
                             << panics();
    EXPECT_EQ(run_command({"xdotool", "getwindowname", id}).output, title + "\n");
    EXPECT_THAT(run_command({"xdotool", "getwindowgeometry", id}).output,
                HasSubstr("Geometry: " + std::to_string(width) + "x" + std::to_string(height)));
    // The application's default icon, 32 x 32 pixels of 0xff112233.
    EXPECT_EQ(run_command({"xprop", "-notype", "-id", id, "-f", "_NET_WM_ICON", "32c",
                           " = $0, $1, $2, $1023\\n", "_NET_WM_ICON"})
                  .output,
              "_NET_WM_ICON = 32, 32, 4279312947, 4279312947\n");
    close_window(title);
    EXPECT_EQ(child->wait_for_exit(60s), 0);
  }
}

TEST_F(FrameworkHostTest, ARestartStartsTheExecutableAgainWithItsArgumentsAndExitsWith0) {
  const std::string marker = (home_ / "restarted").string();
  // The space and the non-ASCII letters would show an argument that was split or re-encoded on its
  // way to the new process.
  auto child = start({"restart", marker, "two words", "\xC3\xBCn\xC3\xAF"});
  EXPECT_EQ(child->wait_for_exit(60s), 0) << read_text(home_ / "output");
  const std::string expected = "relaunched with [" + marker + "] [two words] [\xC3\xBCn\xC3\xAF]\n";
  // The exit seen above is the first process's. The relaunched one is not this Child, so its line
  // has to be polled for. The exact match also shows that the first process recorded no events.
  wait_until([&] { return events() == expected; }, 60s);
  EXPECT_EQ(events(), expected);
}

}  // namespace
}  // namespace parvane::testing
