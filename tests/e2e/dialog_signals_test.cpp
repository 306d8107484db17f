// The installed shell asked to end, or killed, while one of its dialogs is on the screen: a
// session's logout must end it at once, close the box and leave nothing behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "installed_shell.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;

// The processes `pid` has started that still run, from every one of its threads.
std::vector<int> children_of(int pid) {
  std::vector<int> children;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::istringstream ids(read_text(task.path() / "children"));
    for (int child = 0; ids >> child;) {
      children.push_back(child);
    }
  }
  return children;
}

struct DialogCase {
  std::string name;
  fs::path web_app;
  std::map<std::string, std::string> env;
  // The boxes the user answers before the one that is up when the signal comes.
  std::vector<std::string> dismissed;
  std::string caption;   // of the box that is up
  int signal = SIGTERM;  // how the session asks the shell to end

  friend void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }
};

class SignalWithADialogUp : public InstalledShellTest,
                            public ::testing::WithParamInterface<DialogCase> {
 protected:
  // Starts the shell and brings it to the case's box; the box's helper, or -1.
  int bring_up_the_dialog() {
    install_node();
    install_web_app(GetParam().web_app);
    shell_ = start({.extra_env = GetParam().env});
    for (const std::string& caption : GetParam().dismissed) {
      EXPECT_TRUE(dismiss_dialog(caption)) << caption << "\n" << log();
    }
    if (!wait_until([&] { return !find_windows(GetParam().caption).empty(); }, 60s)) {
      return -1;
    }
    const std::vector<int> helpers = children_of(shell_->pid());
    std::vector<int> running;
    for (const int helper : helpers) {
      if (read_text("/proc/" + std::to_string(helper) + "/comm").starts_with("tessory-shell-d")) {
        running.push_back(helper);
      }
    }
    return running.size() == 1 ? running.front() : -1;
  }

  std::unique_ptr<Child> shell_;
};

TEST_P(SignalWithADialogUp, ARequestToEndEndsTheShellAndClosesTheBox) {
  const int helper = bring_up_the_dialog();
  ASSERT_NE(helper, -1) << log() << shell_output();
  const std::optional<Json> listening = wait_for_report("listening", 0ms);

  ::kill(shell_->pid(), GetParam().signal);

  // The way on from every one of these boxes is the end after a fatal error.
  EXPECT_EQ(shell_->wait_for_exit(2s), 101) << shell_output();
  EXPECT_FALSE(process_alive(helper));
  EXPECT_TRUE(find_windows(GetParam().caption).empty());
  // Nor does a box further along the way come up.
  EXPECT_TRUE(find_windows("Parvane crashed").empty());
  if (listening) {
    const int server_pid = (*listening)["pid"];
    EXPECT_TRUE(wait_until([&] { return !process_alive(server_pid); }, 2s));
  }
}

TEST_P(SignalWithADialogUp, AKilledShellTakesItsBoxWithIt) {
  const int helper = bring_up_the_dialog();
  ASSERT_NE(helper, -1) << log() << shell_output();

  shell_->kill();

  EXPECT_TRUE(wait_until([&] { return !process_alive(helper); }, 2s));
  EXPECT_TRUE(wait_until([&] { return find_windows(GetParam().caption).empty(); }, 2s));
}

const fs::path kServerThatNeverStarts = fixture_path("exits-at-once");
const fs::path kSampleServer = source_dir() / "examples" / "webapp";

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SignalWithADialogUp,
    ::testing::Values(
        DialogCase{"StartFailure", kServerThatNeverStarts, {}, {}, "Parvane failed to start"},
        DialogCase{
            "Crash", kServerThatNeverStarts, {}, {"Parvane failed to start"}, "Parvane crashed"},
        DialogCase{"ServerStopped",
                   kSampleServer,
                   {{"WEBAPP_EXIT_AFTER_MS", "3000"}},
                   {},
                   "Parvane stopped"},
        // A terminal's Ctrl+C, and a terminal that goes away.
        DialogCase{"StartFailureInterrupted",
                   kServerThatNeverStarts,
                   {},
                   {},
                   "Parvane failed to start",
                   SIGINT},
        DialogCase{"StartFailureHungUp",
                   kServerThatNeverStarts,
                   {},
                   {},
                   "Parvane failed to start",
                   SIGHUP}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace parvane::testing
