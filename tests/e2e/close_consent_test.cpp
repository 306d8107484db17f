// A close from the window's close button asks the page first: a page with unsaved work keeps
// the window (and its server) while the user is asked, and the close goes ahead only when the
// user leaves. The shell's own closes do not ask, and a page that cannot answer does not keep
// the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "installed_shell.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;

class CloseConsentTest : public InstalledShellTest {
 protected:
  CloseConsentTest() {
    install_node();
    install_web_app(fixture_path("daily-webapp"));
  }

  // Starts the shell on a page whose leave-page handler does `handler`, and clicks in the page:
  // the engine asks the question only of a page the user has interacted with. The server's pid.
  int start_and_click(std::unique_ptr<Child>& shell, const std::string& handler) {
    shell = start({.extra_env = {{"WEBAPP_BEFOREUNLOAD", handler}}});
    EXPECT_TRUE(wait_for_report("stored", 60s)) << log() << shell_output();
    window_ = first_line(run_command({"xdotool", "search", "--sync", "--name", "^Parvane$"}));
    run_command({"xdotool", "mousemove", "--window", window_, "300", "300", "click", "1"});
    EXPECT_TRUE(wait_for_report("clicked", 30s));
    const std::optional<Json> listening = wait_for_report("listening", 0ms);
    return listening ? listening->at("pid").get<int>() : 0;
  }

  // The key goes to the shell's leave-page question, which must be on screen.
  void answer(const char* key) {
    const std::string question =
        first_line(run_command({"xdotool", "search", "--sync", "--name", "^Leave this page"}, 30s));
    ASSERT_FALSE(question.empty()) << "no question on screen";
    EXPECT_EQ(run_command({"xdotool", "windowfocus", "--sync", question, "key", key}).exit_code, 0);
  }

  static std::string first_line(const CommandResult& result) {
    const std::vector<std::string> lines = lines_of(result.output);
    return lines.empty() ? std::string() : lines.front();
  }
  static bool running(int pid) { return pid > 0 && process_alive(pid); }

  std::string window_;
};

TEST_F(CloseConsentTest, APageWithUnsavedWorkKeepsTheWindowUntilTheUserLeaves) {
  // "slow" asks only after longer than the engine waits for a page to answer a close: as a busy
  // page, or any page on a loaded machine, does.
  for (const char* handler : {"ask", "slow"}) {
    SCOPED_TRACE(handler);
    fs::remove(root_ / "report");
    std::unique_ptr<Child> shell;
    const int server = start_and_click(shell, handler);
    const std::string log_before = log();

    // Asked, the user stays: nothing of the close happens.
    close_window();
    ASSERT_TRUE(wait_for_report("beforeunload", 30s));
    ASSERT_EQ(shell->wait_for_exit(2s), std::nullopt) << "closed without asking\n"
                                                      << shell_output();
    answer("Escape");
    EXPECT_EQ(shell->wait_for_exit(2s), std::nullopt);
    EXPECT_TRUE(running(server));
    EXPECT_EQ(log(), log_before);

    // Asked again, the user leaves: the close as always, the server stopped.
    close_window();
    EXPECT_EQ(wait_for_reports("beforeunload", 2, 30s).size(), 2u);
    ASSERT_TRUE(running(server));
    answer("Return");
    EXPECT_EQ(shell->wait_for_exit(30s), 0) << shell_output();
    EXPECT_TRUE(wait_until([&] { return !running(server); }, 10s));
  }
}

TEST_F(CloseConsentTest, AHandlerThatFailsOrNeverReturnsDoesNotKeepTheShell) {
  // A handler that throws has answered: the close goes ahead as today. One that never returns
  // shows no question, and the user's next close goes ahead. Either way the shell ends normally.
  struct Case {
    const char* handler;
    int closes;
  };
  for (const Case& c : {Case{"throw", 1}, Case{"hang", 2}}) {
    SCOPED_TRACE(c.handler);
    fs::remove(root_ / "report");
    std::unique_ptr<Child> shell;
    const int server = start_and_click(shell, c.handler);
    for (int i = 0; i < c.closes; ++i) {
      close_window();
    }
    EXPECT_EQ(shell->wait_for_exit(30s), 0) << shell_output();
    EXPECT_TRUE(wait_until([&] { return !running(server); }, 10s));
  }
}

TEST_F(CloseConsentTest, ATermSignalDoesNotAsk) {
  std::unique_ptr<Child> shell;
  const int server = start_and_click(shell, "ask");
  ::kill(shell->pid(), SIGTERM);
  EXPECT_EQ(shell->wait_for_exit(30s), 0) << shell_output();
  EXPECT_TRUE(wait_until([&] { return !running(server); }, 10s));
}

}  // namespace
}  // namespace parvane::testing
