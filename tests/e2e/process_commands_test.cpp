// The process plug-in's commands on the real event loop: the exit code a page asks for, a
// refused call that leaves the shell running, a restart that leaves a successor with the same
// arguments, and refusals for the local server's pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;

class ProcessCommandsTest : public ::testing::Test {
 protected:
  std::unique_ptr<Child> start(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {(bin_dir() / "process_commands_host").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<Child>(
        ChildOptions{.argv = argv,
                     .set_env = {{"HOME", home_.path().string()},
                                 {"PARVANE_TEST_EVENTS", (home_ / "events").string()}},
                     .output_file = home_ / "output"});
  }
  std::string events() const { return read_text(home_ / "events"); }

  TempDir home_;
};

TEST_F(ProcessCommandsTest, ExitEndsTheShellWithTheCodeAfterRefusingWhatItMustRefuse) {
  auto child = start({"exit", "3"});
  EXPECT_EQ(child->wait_for_exit(60s), 3) << read_text(home_ / "output");
  std::string expected;
  for (const std::string key : {"plugin:process|exit", "plugin:process|restart",
                                "plugin:updater|check", "plugin:updater|download",
                                "plugin:updater|install", "plugin:updater|download_and_install"}) {
    expected += key + " error \"Command " + key + " not allowed by ACL\"\n";
  }
  // Without a code nothing ends: the next call still reaches a running shell.
  expected += "plugin:process|exit error \"command exit missing required key code\"\n";
  expected += "plugin:process|exit ok null\n";
  expected += "exit hooks ran\n";
  EXPECT_EQ(events(), expected);
}

TEST_F(ProcessCommandsTest, RestartLeavesASuccessorWithTheSameArgumentsAndExitsWith0) {
  const std::string marker = (home_ / "restarted").string();
  auto child = start({"restart", marker, "two words", "-a=b c"});
  EXPECT_EQ(child->wait_for_exit(60s), 0) << read_text(home_ / "output");
  const std::string expected = "plugin:process|restart ok null\nexit hooks ran\nrelaunched with [" +
                               marker + "] [two words] [-a=b c]\nplugin:process|exit ok null\n" +
                               "exit hooks ran\n";
  wait_until([&] { return events() == expected; }, 60s);
  EXPECT_EQ(events(), expected);
}

}  // namespace
}  // namespace parvane::testing
