// A hostile page of the local server in the real shell's main window, under Xvfb: it makes
// calls of many megabytes that the permission set refuses, starts downloads whose save dialogs
// are up when the session asks the shell to end, and loops navigations that the shell refuses.
// None of it may make the shell hold what it refuses, outlive a request to end, or flood its
// output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "bridge/message_limits.hpp"
#include "bridge/role_names.hpp"
#include "installed_shell.hpp"
#include "support/process_memory.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

const fs::path kHostilePage = fixture_path("hostile-page");
constexpr const char* kNavigationRefusal =
    "refused a page's navigation into the shell's own address parvane://localhost/";

class HostilePageTest : public InstalledShellTest {
 protected:
  void SetUp() override {
    install_node();
    install_web_app(kHostilePage);
  }

  std::unique_ptr<Child> start_attack(std::map<std::string, std::string> env) {
    env["WEBAPP_BRIDGE_OBJECT"] = std::string(bridge::names::kBridgeObject);
    env["WEBAPP_MAX_MESSAGE_BYTES"] = std::to_string(bridge::kMaxMessageBytes);
    return start({.extra_env = std::move(env)});
  }

  // Every file under the home folder whose name starts with `prefix`.
  std::vector<fs::path> files_named(const std::string& prefix) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(home())) {
      if (entry.path().filename().string().starts_with(prefix)) {
        found.push_back(entry.path());
      }
    }
    return found;
  }
};

// The calls are refused by their sender and name before anything they carry is parsed: the
// shell holds at most what the engine copies in to hand it over. Each call is awaited before
// the next, and the peak over all of them is measured.
TEST_F(HostilePageTest, RefusedCallsOfManyMegabytesAreRefusedWithoutBeingParsed) {
  std::size_t runs = 0;
  for (const std::string transport : {"scheme", "channel"}) {
    SCOPED_TRACE(transport);
    ++runs;
    const fs::path go = root_ / ("go-" + transport);
    auto shell = start_attack({{"WEBAPP_ATTACK", "refused-calls"},
                               {"WEBAPP_TRANSPORT", transport},
                               {"WEBAPP_GO_FILE", go.string()}});
    ASSERT_EQ(wait_for_reports("ready", runs, 60s).size(), runs) << log() << shell_output();
    std::this_thread::sleep_for(500ms);
    reset_peak(shell->pid());
    const long before = status_kib(shell->pid(), "VmRSS");
    write_text(go, "go");

    const std::vector<Json> refused = wait_for_reports("refused", runs, 300s);
    ASSERT_EQ(refused.size(), runs) << shell_output();
    const long growth = status_kib(shell->pid(), "VmHWM") - before;
    std::printf("%s: the shell's peak was %ld KiB over the %ld KiB it held before\n",
                transport.c_str(), growth, before);
    // The page's own web process refuses them: none of their payload reaches the shell.
    EXPECT_LT(growth, 150L * 1024) << "grew by " << growth << " KiB";
    const Json& results = refused.back()["results"];
    ASSERT_EQ(results.size(), 5u) << results;
    for (const Json& result : results) {
      EXPECT_EQ(result[1], (Json{{"error", "Command plugin:process|exit not allowed by ACL"}}))
          << result[0];
    }
    EXPECT_EQ(refused.back()["next"],
              (Json{{"error", "Command plugin:app|version not allowed by ACL"}}));
    close(*shell);
  }
}

struct SaveDialogCase {
  std::string name;
  int downloads = 1;  // each has its save dialog up, the later ones inside the first
  int signal = SIGTERM;

  friend void PrintTo(const SaveDialogCase& c, std::ostream* out) { *out << c.name; }
};

class SignalWithASaveDialogUp : public HostilePageTest,
                                public ::testing::WithParamInterface<SaveDialogCase> {};

// The session asks the shell to end while a page's downloads wait for the user: the dialogs
// close, the downloads are cancelled, nothing is written, the server stops, and the shell ends
// as a close of its window ends it.
TEST_P(SignalWithASaveDialogUp, EndsTheShellAsAClose) {
  const SaveDialogCase& c = GetParam();
  const fs::path go = root_ / "go";
  auto shell = start_attack({{"WEBAPP_ATTACK", "downloads"},
                             {"WEBAPP_DOWNLOADS", std::to_string(c.downloads)},
                             {"WEBAPP_GO_FILE", go.string()}});
  const std::optional<Json> listening = wait_for_report("listening", 60s);
  ASSERT_TRUE(listening) << log() << shell_output();
  // One download at a time, each once the dialog of the one before is up: so each dialog comes
  // up inside the one before.
  for (std::size_t started = 1; started <= static_cast<std::size_t>(c.downloads); ++started) {
    write_text(go, std::to_string(started));
    ASSERT_TRUE(wait_until([&] { return find_windows("Save download").size() == started; }, 60s))
        << find_windows("Save download").size() << " dialogs for " << started << " downloads\n"
        << shell_output();
  }

  const auto signalled = std::chrono::steady_clock::now();
  ::kill(shell->pid(), c.signal);

  EXPECT_EQ(shell->wait_for_exit(10s), 0) << shell_output();
  std::printf("%s: the shell ended %lld ms after the signal\n", c.name.c_str(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - signalled)
                                         .count()));
  EXPECT_TRUE(find_windows("Save download").empty());
  const int server_pid = (*listening)["pid"];
  EXPECT_TRUE(wait_until([&] { return !process_alive(server_pid); }, 5s));
  EXPECT_EQ(files_named("offered-"), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(Downloads, SignalWithASaveDialogUp,
                         ::testing::Values(SaveDialogCase{"OneTerminated", 1, SIGTERM},
                                           SaveDialogCase{"ThreeTerminated", 3, SIGTERM},
                                           // A terminal's Ctrl+C, and a terminal that goes away.
                                           SaveDialogCase{"ThreeInterrupted", 3, SIGINT},
                                           SaveDialogCase{"ThreeHungUp", 3, SIGHUP}),
                         [](const auto& info) { return info.param.name; });

// Refused navigations share the limit of every other refusal line: ten a second, then a count
// of the lines left out.
TEST_F(HostilePageTest, ALoopOfRefusedNavigationsLeavesFewLines) {
  auto shell = start_attack({{"WEBAPP_ATTACK", "navigation-loop"}, {"WEBAPP_LOOP_MS", "10000"}});
  const std::optional<Json> looped = wait_for_report("looped", 120s);
  ASSERT_TRUE(looped) << log() << shell_output();
  std::this_thread::sleep_for(1s);
  const std::string output = shell_output();
  std::size_t lines = 0;
  for (const std::string& line : lines_of(output)) {
    lines += line.starts_with(kNavigationRefusal) ? 1 : 0;
  }
  std::printf("%d attempts in the page, %zu refusal lines\n", (*looped)["attempts"].get<int>(),
              lines);
  EXPECT_GT((*looped)["attempts"].get<int>(), 1000);
  EXPECT_GE(lines, 10u) << output.substr(0, 2000);
  EXPECT_LE(lines, 150u);
  EXPECT_THAT(output, HasSubstr("similar lines left out"));
  close(*shell);
}

}  // namespace
}  // namespace parvane::testing
