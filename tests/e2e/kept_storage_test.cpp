// What a page keeps across restarts: its login (cookies) and the user's work (localStorage,
// IndexedDB) are there after a real close and a new start, because the web view stores cookies
// on disk and the server comes back on the same origin. When that origin's port is taken, the
// shell says why and starts on another; the storage of old origins does not pile up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "installed_shell.hpp"
#include "support/loopback_listener.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

class KeptStorage : public InstalledShellTest {
 protected:
  KeptStorage() {
    install_node();
    install_web_app(fixture_path("daily-webapp"));
  }

  struct Start {
    std::vector<std::string> log;  // this start's startup-log lines
    std::string port;
    Json request;  // the cookies the page's request carried
    Json found;    // what the page found in its storage
  };

  // Starts the shell (this data folder's `number`th start), lets its page store values named
  // `mark`, and closes the window as its close button does. What the start logged and found.
  Start run(std::size_t number, const std::string& mark) {
    auto shell = start({.extra_env = {{"WEBAPP_MARK", mark}}});
    const std::vector<Json> stored = wait_for_reports("stored", number, 60s);
    EXPECT_EQ(stored.size(), number) << log() << shell_output() << read_text(root_ / "report");
    close(*shell);

    Start result;
    const std::vector<std::string> lines = lines_of(log());
    const auto last_start = std::find(lines.rbegin(), lines.rend(), "mode=production");
    result.log.assign(last_start.base() - 1, lines.end());
    const std::vector<Json> requests = wait_for_reports("request", number, 0ms);
    const std::vector<Json> found = wait_for_reports("storage", number, 0ms);
    if (requests.size() == number && found.size() == number) {
      result.request = requests.back();
      result.found = found.back();
      result.port = std::to_string(found.back()["port"].get<int>());
    }
    return result;
  }

  // The ports of the origins whose localStorage and IndexedDB are in the web view's storage,
  // by the names WebKit gives them ("http_127.0.0.1_<port>...").
  std::set<std::string> ports_with_storage(const char* folder, const std::string& ending) const {
    std::set<std::string> ports;
    const std::string prefix = "http_127.0.0.1_";
    for (const auto& entry : fs::directory_iterator(data_dir() / "webview" / "data" / folder)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix) && name.ends_with(ending)) {
        ports.insert(name.substr(prefix.size(), name.size() - prefix.size() - ending.size()));
      }
    }
    return ports;
  }
  // The folders of WebKit's general origin storage: one per top-level origin.
  std::size_t origin_storage_folders() const {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(data_dir() / "webview" / "data" / "storage")) {
      count += entry.is_directory() ? 1 : 0;
    }
    return count;
  }
  void expect_storage_of(const std::vector<std::string>& ports) const {
    const std::set<std::string> expected(ports.begin(), ports.end());
    EXPECT_EQ(ports_with_storage("localstorage", ".localstorage"), expected);
    EXPECT_EQ(ports_with_storage("databases/indexeddb/v1", ""), expected);
    // The engine writes its general storage folder for an origin when it gets round to it: there
    // may be fewer than the origins used, never more.
    EXPECT_LE(origin_storage_folders(), expected.size());
  }
};

std::vector<std::string> cookies_of(const Json& report) {
  std::vector<std::string> cookies;
  std::string text = report["cookies"];
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find("; ", at), text.size());
    cookies.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return cookies;
}

TEST_F(KeptStorage, LoginAndWorkSurviveARestartOnTheSameOriginAndOldOriginsDoNotPileUp) {
  const Start first = run(1, "first");
  ASSERT_FALSE(first.port.empty());
  EXPECT_THAT(first.log, ::testing::Contains("port_reused=false"));
  EXPECT_EQ(first.found["local"], nullptr);
  EXPECT_EQ(read_text(data_dir() / "server-port"), first.port + "\n");

  // The same origin again, and everything the first start stored is there.
  const Start second = run(2, "second");
  EXPECT_EQ(second.port, first.port);
  EXPECT_THAT(second.log, ::testing::Contains("port_reused=true"));
  EXPECT_THAT(second.log, ::testing::Not(::testing::Contains(HasSubstr("port_reuse_error="))));
  EXPECT_THAT(second.log, ::testing::Contains("url=http://127.0.0.1:" + first.port));
  EXPECT_THAT(cookies_of(second.request),
              UnorderedElementsAre("login=first", "secret=first", "script=first"));
  EXPECT_THAT(std::string(second.found["documentCookie"]), ::testing::Not(HasSubstr("secret")));
  EXPECT_EQ(second.found["local"], "first");
  EXPECT_EQ(second.found["indexedDb"], "first");

  // The cookie store and the storage are the user's alone.
  const fs::path cookies = data_dir() / "webview" / "data" / "cookies.sqlite";
  ASSERT_TRUE(fs::exists(cookies));
  EXPECT_EQ(fs::status(cookies).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  expect_storage_of({first.port});

  // Another program holds the port: a new origin, with the reason in the log. Cookies are kept
  // by host, so the login is still there; the storage of the old origin is not reachable.
  std::vector<std::unique_ptr<LoopbackListener>> squatters;
  std::vector<std::string> ports = {first.port};
  for (std::size_t number = 3; number <= 6; ++number) {
    SCOPED_TRACE("start " + std::to_string(number));
    squatters.push_back(std::make_unique<LoopbackListener>(
        static_cast<std::uint16_t>(std::stoi(ports.back())), LoopbackListener::Squat{}));
    ASSERT_TRUE(squatters.back()->listening());
    const Start moved = run(number, "start" + std::to_string(number));
    ASSERT_FALSE(moved.port.empty());
    EXPECT_EQ(std::find(ports.begin(), ports.end(), moved.port), ports.end());
    const auto reused = std::find(moved.log.begin(), moved.log.end(), "port_reused=false");
    ASSERT_NE(reused, moved.log.end());
    ASSERT_NE(reused + 1, moved.log.end());
    EXPECT_EQ(*(reused + 1), "port_reuse_error=bind port " + ports.back() +
                                 ": Address already in use (os error 98)");
    EXPECT_THAT(cookies_of(moved.request), ::testing::Contains("login=first"));
    EXPECT_EQ(moved.found["local"], nullptr);
    ports.push_back(moved.port);
    // At most the three latest origins keep what their pages stored.
    expect_storage_of(std::vector<std::string>(
        ports.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(ports.size(), 3)),
        ports.end()));
    EXPECT_EQ(read_text(data_dir() / "server-port"),
              ports[ports.size() - 1] + "\n" + ports[ports.size() - 2] + "\n" +
                  (ports.size() >= 3 ? ports[ports.size() - 3] + "\n" : ""));
  }
}

// A storage folder that cannot be written (here a file stands where the folder would be, which
// stops root as well as anyone) costs the page what it would keep, never the window: the page
// is shown and stores what it likes for this start, and the startup log says why nothing is
// kept.
TEST_F(KeptStorage, AStorageFolderThatCannotBeWrittenStillShowsTheApplication) {
  write_text(data_dir() / "webview", "not a folder");
  for (std::size_t number = 1; number <= 2; ++number) {
    SCOPED_TRACE("start " + std::to_string(number));
    auto shell = start({.extra_env = {{"WEBAPP_MARK", "unkept"}}});
    const std::vector<Json> stored = wait_for_reports("stored", number, 60s);
    ASSERT_EQ(stored.size(), number) << log() << shell_output() << read_text(root_ / "report");
    // Nothing of the first start's login or work came back.
    EXPECT_EQ(wait_for_reports("request", number, 0ms).back()["cookies"], "");
    EXPECT_EQ(wait_for_reports("storage", number, 0ms).back()["local"], nullptr);
    close(*shell);
  }
  EXPECT_THAT(lines_of(log()),
              ::testing::Contains(::testing::StartsWith(
                  "web_storage_error=pages keep nothing beyond this start: the web view's "
                  "storage cannot be made: ")));
  EXPECT_EQ(read_text(data_dir() / "webview"), "not a folder");
}

}  // namespace
}  // namespace parvane::testing
