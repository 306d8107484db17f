// The real entry point under Xvfb: fatal errors before and during the event loop show the crash
// dialog once, leave one "panic=" entry and end the process with 101.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Counts the hits of `key` at the start of a line only, so the same text quoted inside a message
// adds nothing.
int count_entries(const std::string& log, const std::string& key) {
  int count = 0;
  // Stepping one past each hit keeps find from returning it again. In "panic=a\nx panic=b\n" the
  // hits are at 0 and 10; the second follows a space, so the count is 1.
  for (std::size_t at = 0; (at = log.find(key, at)) != std::string::npos; ++at) {
    count += at == 0 || log[at - 1] == '\n';
  }
  return count;
}

class ShellEntryTest : public ::testing::Test {
 protected:
  // Starts the entry host in `mode` with its own home, data and log folders.
  std::unique_ptr<Child> start(const std::string& mode) {
    // The paths all lie below home_, so no test sees another's log or record.
    return std::make_unique<Child>(
        ChildOptions{.argv = {(bin_dir() / "shell_entry_host").string()},
                     .set_env = {{"SHELL_ENTRY_HOST_MODE", mode},
                                 {"SHELL_ENTRY_HOST_RECORD", (home_ / "record").string()},
                                 {"HOME", home_.path().string()},
                                 {"XDG_STATE_HOME", (home_ / "state").string()},
                                 {"XDG_DATA_HOME", (home_ / "data").string()},
                                 {"NO_AT_BRIDGE", "1"}},
                     .output_file = home_ / "output"});
  }

  std::string log() const { return read_text(home_ / "state" / "Parvane" / "desktop-startup.log"); }

  // Dismisses the crash dialog and expects the process to end with 101 right after.
  void expect_crash_dialog_then_exit_101(Child& child) {
    // ASSERT_TRUE leaves only this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(dismiss_dialog("Parvane crashed")) << "no crash dialog appeared";
    EXPECT_EQ(child.wait_for_exit(20s), 101);
    EXPECT_THAT(find_windows("Parvane crashed"), ::testing::IsEmpty());
    EXPECT_EQ(count_entries(log(), "panic="), 1) << log();
  }

  // Outlives the Child, which is local to each test body.
  TempDir home_;
};

TEST_F(ShellEntryTest, AFailedDefinitionShowsTheCrashDialogOnceAndExitsWith101) {
  // An earlier line in the log shows, with StartsWith below, that the entry is added after it and
  // does not replace it.
  write_text(home_ / "state" / "Parvane" / "desktop-startup.log", "mode=production\n");
  auto child = start("definition-panics");
  expect_crash_dialog_then_exit_101(*child);
  EXPECT_THAT(log(), ::testing::StartsWith("mode=production\npanic=fatal error at "));
  EXPECT_THAT(log(), HasSubstr(":\nthe definition could not be built\n"));
  EXPECT_THAT(read_text(home_ / "output"), HasSubstr("building the application definition failed"));
  // The host writes this record at setup, as the normal run below shows, so its absence means
  // setup was never reached.
  EXPECT_FALSE(fs::exists(home_ / "record"));
}

TEST_F(ShellEntryTest, AFatalErrorWithoutTextLogsOneLine) {
  auto child = start("definition-panics-silently");
  expect_crash_dialog_then_exit_101(*child);
  // MatchesRegex must match the whole log, so a message line after the place and its two numbers
  // would fail it.
  EXPECT_THAT(log(), ::testing::MatchesRegex("panic=fatal error at [^\n]+:[0-9]+:[0-9]+\n"));
}

TEST_F(ShellEntryTest, ARefusedUpdaterSettingStopsTheStart) {
  auto child = start("insecure-updater");
  expect_crash_dialog_then_exit_101(*child);
  EXPECT_THAT(log(), HasSubstr("The configured updater endpoint must use a secure protocol like "
                               "`https`."));
  EXPECT_FALSE(fs::exists(home_ / "record")) << "the setup step ran after a refused plug-in";
}

TEST_F(ShellEntryTest, AFailedSetupStepIsAFatalErrorInsideTheEventLoop) {
  auto child = start("setup-fails");
  expect_crash_dialog_then_exit_101(*child);
  // The hook's own text comes last, behind the wrapping that names the failed setup.
  EXPECT_THAT(log(), HasSubstr(":\nFailed to setup app: error encountered during setup hook: the "
                               "server did not come up\n"));
}

TEST_F(ShellEntryTest, AFatalErrorOnAWorkerThreadEndsOnlyThatThread) {
  auto child = start("worker-panics");
  ASSERT_TRUE(dismiss_dialog("Parvane crashed")) << "no crash dialog from the worker thread";
  // 4 and not 101: the process outlives the thread's fatal error and ends with a code of its own,
  // which is why the shared helper does not fit here.
  EXPECT_EQ(child->wait_for_exit(20s), 4);
  EXPECT_EQ(count_entries(log(), "panic="), 1) << log();
  EXPECT_THAT(log(), HasSubstr(":\nthe worker failed\n"));
}

TEST_F(ShellEntryTest, ANormalRunHasNoWindowAtSetupAndExitsWithTheLoopsCode) {
  auto child = start("exit-in-setup");
  EXPECT_EQ(child->wait_for_exit(30s), 3);
  EXPECT_EQ(read_text(home_ / "record"), "windows_at_setup=0\n");
  EXPECT_EQ(count_entries(log(), "panic="), 0);
}

}  // namespace
}  // namespace parvane::testing
