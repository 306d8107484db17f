// A start that cannot find the web application: the launch-failure box, then the crash box, then
// exit code 101, all as a user of the real executable meets them.

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_win32/shell_fixture.hpp"

namespace parvane::testing {
namespace {

// Matches by substring, so a check can name one sentence of a longer message; an empty list gives
// false.
bool shows(const std::vector<std::wstring>& texts, const std::wstring& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::wstring& text) {
    return text.find(part) != std::wstring::npos;
  });
}

TEST(FailedStart, MissingServerJsShowsTheLaunchFailureThenTheCrashDialogAndExitsWith101) {
  // The shell and node.exe are still installed; server.js is the one file left out.
  ShellUnderTest shell({.with_server_js = false});
  shell.start();

  const std::optional<ForeignWindow> failure =
      shell.wait_for_window(L"#32770", L"Parvane failed to start");
  ASSERT_TRUE(failure.has_value());
  // The texts are read before IDOK is posted, since the box's children go away with it.
  const std::vector<std::wstring> failure_texts = child_texts(failure->handle);
  EXPECT_TRUE(shows(failure_texts, L"Bundled Next app not found (missing server.js)"));
  EXPECT_TRUE(shows(failure_texts, L"install from dist-desktop instead."));
  ::PostMessageW(failure->handle, WM_COMMAND, IDOK, 0);

  // PostMessageW returns without waiting for the first box to close, so this wait bridges the gap;
  // the exact title keeps that box from matching.
  const std::optional<ForeignWindow> crash = shell.wait_for_window(L"#32770", L"Parvane crashed");
  ASSERT_TRUE(crash.has_value());
  EXPECT_TRUE(
      shows(child_texts(crash->handle),
            L"Parvane failed to start. Check desktop-startup.log in LocalAppData\\Parvane."));
  ::PostMessageW(crash->handle, WM_COMMAND, IDOK, 0);

  EXPECT_EQ(shell.wait_for_exit(), 101u);
  // The log is read once the process has ended, so the shell can add no more lines to it.
  const std::string log = read_text(shell.startup_log());
  EXPECT_NE(log.find("spawn_next_server_error=Bundled Next app not found (missing server.js)\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("panic="), std::string::npos) << log;
}

}  // namespace
}  // namespace parvane::testing
