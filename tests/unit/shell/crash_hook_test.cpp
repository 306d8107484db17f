/*
 * Checks the texts shown and logged for a fatal error, and the hook that logs them. The first
 * tests call the formatting functions directly. CrashHookTest installs the hook with its log in a
 * temporary folder, raises panics inside catch_panic and reads the log back, so both the entry and
 * the return to the caller are covered.
 */
#include "shell/crash_hook.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/startup_log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace parvane::shell {
namespace {

using testing::read_text;
using testing::ScopedEnv;
using testing::TempDir;

TEST(CrashDialog, TextsNameTheProduct) {
  EXPECT_EQ(crash_caption("Parvane"), "Parvane crashed");
  EXPECT_EQ(crash_text("Parvane"),
            "Parvane failed to start. Check desktop-startup.log in LocalAppData\\Parvane.");
  EXPECT_EQ(crash_caption("Ledger Lite"), "Ledger Lite crashed");
  EXPECT_EQ(crash_text("Ledger Lite"),
            "Ledger Lite failed to start. Check desktop-startup.log in LocalAppData\\Ledger Lite.");
}

TEST(DescribeFatalError, TextPayloadFollowsTheLocationOnTheNextLine) {
  EXPECT_EQ(describe_fatal_error({"src/shell/setup_shell.cpp", 12, 7, "Failed to setup app"}),
            "fatal error at src/shell/setup_shell.cpp:12:7:\nFailed to setup app");
  // Without a payload the text ends at the column, with no trailing colon or line break.
  EXPECT_EQ(describe_fatal_error({"src/a.cpp", 3, 1, std::nullopt}),
            "fatal error at src/a.cpp:3:1");
}

// The hook's dialog goes to a helper program; without a display it cannot be shown, and the hook
// must still log and return.
class CrashHookTest : public ::testing::Test {
 protected:
  CrashHookTest() {
    env_.set("XDG_STATE_HOME", local_.path().string());
    env_.unset("DISPLAY");
    env_.unset("WAYLAND_DISPLAY");
    install_crash_hook();
  }
  // The hook outlives the fixture unless it is removed. This body runs before env_ and local_ are
  // destroyed, so the hook is gone before its log folder is.
  ~CrashHookTest() override { set_panic_hook(nullptr); }

  std::string log() const { return read_text(local_ / "Parvane" / "desktop-startup.log"); }

  TempDir local_;
  ScopedEnv env_;
};

TEST_F(CrashHookTest, APanicWritesOnePanicEntryAtTheRaiseSiteAndUnwinds) {
  // The panic must stay on the very next line, because the log reports the place where it was
  // raised.
  const std::uint32_t line = __LINE__ + 1;
  const bool finished = catch_panic([] { panic("setup failed\nsecond line"); });
  EXPECT_FALSE(finished);
  // MatchesRegex has to match the entire log, so a second entry would fail the test. The column is
  // left open as any number.
  EXPECT_THAT(log(), ::testing::MatchesRegex("panic=fatal error at "
                                             "tests/unit/shell/crash_hook_test\\.cpp:" +
                                             std::to_string(line) +
                                             ":[0-9]+:\nsetup failed\nsecond line\n"));
}

TEST_F(CrashHookTest, APayloadThatIsNotTextLogsTheLocationOnOneLine) {
  EXPECT_FALSE(catch_panic([] { panic_without_message(); }));
  const std::string entry = log();
  EXPECT_EQ(entry.rfind("panic=fatal error at tests/unit/shell/crash_hook_test.cpp:", 0), 0u);
  EXPECT_EQ(std::count(entry.begin(), entry.end(), '\n'), 1);
  EXPECT_EQ(entry.find(":\n"), std::string::npos);
}

}  // namespace
}  // namespace parvane::shell
