// A page cannot take the main window away from the application: web and mail addresses the
// user clicks go to the user's default handler (a recording xdg-open first on PATH here), and
// the window keeps showing the application; without a click, and for any other scheme, nothing
// is started and the refusal is logged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "installed_shell.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

class NavigationAway : public InstalledShellTest {
 protected:
  NavigationAway() {
    install_node();
    install_web_app(fixture_path("daily-webapp"));
    const fs::path opener = root_ / "bin" / "xdg-open";
    write_text(opener, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$*\" >> \"$OPENED_RECORD\"\n");
    ::chmod(opener.c_str(), 0755);
  }

  std::vector<std::string> opened() const { return lines_of(read_text(root_ / "opened")); }

  // Clicks the link in row `row` (60 pixels each, from the top of the page).
  void click_row(const std::string& window, int row) {
    run_command({"xdotool", "mousemove", "--window", window, "100", std::to_string(row * 60 + 30),
                 "click", "1"});
  }
};

TEST_F(NavigationAway, ClickedLinksReachTheDefaultHandlerAndNothingElseLeavesTheApplication) {
  auto shell = start({.extra_env = {{"WEBAPP_PAGE", "links"},
                                    {"OPENED_RECORD", (root_ / "opened").string()},
                                    {"PATH", (root_ / "bin").string() + ":/usr/bin:/bin"}}});
  // Without a gesture: the page's own attempts as it loads.
  ASSERT_TRUE(wait_for_report("scripted", 60s)) << log() << shell_output();
  EXPECT_EQ(opened(), std::vector<std::string>{});

  const std::vector<std::string> windows =
      lines_of(run_command({"xdotool", "search", "--sync", "--name", "^Parvane$"}).output);
  ASSERT_FALSE(windows.empty());
  const struct {
    int row;
    const char* opened;  // what reaches the handler; nullptr: nothing
  } clicks[] = {
      {0, "1|https://example.com/docs?x=1&y=%C3%A9"},
      {1, "1|mailto:someone@example.com?subject=Hi"},
      {2, "1|https://example.org/blank"},
      {3, "1|https://example.net/opened"},
      {4, nullptr},
      {5, nullptr},
  };
  std::vector<std::string> expected;
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.row);
    click_row(windows.front(), click.row);
    if (click.opened != nullptr) {
      expected.push_back(click.opened);
      EXPECT_TRUE(wait_until([&] { return opened().size() == expected.size(); }, 10s));
    }
    // One hand-off a moment: the next click comes after it.
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(opened(), expected);
  }
  // The window still shows the application's page, never reloaded or replaced.
  EXPECT_EQ(wait_for_reports("links", 2, 0ms).size(), 1u);

  // The application's own page asked for in a new window opens in the main window.
  click_row(windows.front(), 6);
  EXPECT_TRUE(wait_for_report("own", 30s));

  close(*shell);
  EXPECT_EQ(opened(), expected);

  const std::string errors = shell_output();
  for (const char* line : {
           "refused a page's navigation to https://example.com/scripted: not asked for by the "
           "user",
           "refused a page's navigation to mailto:scripted@example.com: not asked for by the user",
           "handed a page's link to the default handler: https://example.com/docs?x=1&y=%C3%A9",
           "handed a page's link to the default handler: https://example.org/blank",
       }) {
    EXPECT_THAT(errors, HasSubstr(line));
  }
}

// A page that calls window.open in a loop starts no program storm: without a click nothing is
// started, and a click hands at most one address on; the refusals pass the refusal lines'
// limiter, so they do not flood the output either.
TEST_F(NavigationAway, AWindowOpenLoopStartsNoStormOfPrograms) {
  auto shell = start({.extra_env = {{"WEBAPP_PAGE", "open-loop"},
                                    {"OPENED_RECORD", (root_ / "opened").string()},
                                    {"PATH", (root_ / "bin").string() + ":/usr/bin:/bin"}}});
  const std::optional<Json> looped = wait_for_report("looped", 60s);
  ASSERT_TRUE(looped) << log() << shell_output();
  EXPECT_GT((*looped)["attempts"].get<int>(), 1000);
  EXPECT_EQ(opened(), std::vector<std::string>{});

  const std::vector<std::string> windows =
      lines_of(run_command({"xdotool", "search", "--sync", "--name", "^Parvane$"}).output);
  ASSERT_FALSE(windows.empty());
  click_row(windows.front(), 3);
  ASSERT_TRUE(wait_for_report("clicked-loop", 30s));
  EXPECT_TRUE(wait_until([&] { return !opened().empty(); }, 10s));
  // Well past the moment within which one hand-off is all there is.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(opened(), std::vector<std::string>{"1|https://example.com/clicked/0"});

  std::size_t refusals = 0;
  for (const std::string& line : lines_of(shell_output())) {
    refusals += line.starts_with("refused a page's navigation to https://example.com/") ? 1 : 0;
  }
  EXPECT_GE(refusals, 1u);
  EXPECT_LE(refusals, 100u) << shell_output().substr(0, 2000);

  close(*shell);
  EXPECT_EQ(opened().size(), 1u);
}

}  // namespace
}  // namespace parvane::testing
