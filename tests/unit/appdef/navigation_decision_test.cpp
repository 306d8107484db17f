#include "appdef/navigation_decision.hpp"

#include <gtest/gtest.h>

#include <array>

namespace parvane::appdef {
namespace {

constexpr std::string_view kApplication = "http://127.0.0.1:4173";
constexpr std::array<std::string_view, 2> kShellSchemes{"parvane", "ipc"};

NavigationDecision decide(std::string_view url, bool gesture, bool new_window) {
  return decide_navigation({.url = url,
                            .application_origin = kApplication,
                            .shell_schemes = kShellSchemes,
                            .user_gesture = gesture,
                            .new_window = new_window});
}

TEST(DecideNavigation, KeepsTheApplicationInTheWindowAndHandsOnlyClickedWebAndMailAddresses) {
  using enum NavigationVerdict;
  const struct {
    std::string_view url;
    bool gesture;
    bool new_window;
    NavigationVerdict verdict;
    std::string_view log_line;
  } cases[] = {
      // The application itself, in the window or asked for as another window.
      {"http://127.0.0.1:4173/settings?tab=1#top", false, false, allow, ""},
      {"HTTP://127.0.0.1:4173/", false, false, allow, ""},
      {"http://127.0.0.1:4173/report", true, true, load_in_main_window, ""},
      {"blob:http://127.0.0.1:4173/5b1f3c", false, false, allow, ""},
      // The shell's own pages: the navigation guard judges them; never in another window.
      {"parvane://localhost/index.html", false, false, allow, ""},
      {"parvane://localhost/index.html", true, true, refuse,
       "refused a page's navigation to parvane://localhost/index.html: the shell's own pages "
       "open in no other window"},
      // Other origins of the same host are not the application.
      {"http://127.0.0.1:4174/", true, false, hand_to_default_handler,
       "handed a page's link to the default handler: http://127.0.0.1:4174/"},
      {"http://localhost:4173/", false, false, refuse,
       "refused a page's navigation to http://localhost:4173/: not asked for by the user"},
      {"https://127.0.0.1:4173/", false, false, refuse,
       "refused a page's navigation to https://127.0.0.1:4173/: not asked for by the user"},
      {"http://127.0.0.1:4173@example.com/", true, false, hand_to_default_handler,
       "handed a page's link to the default handler: http://127.0.0.1:4173@example.com/"},
      // Web and mail addresses go to the user's programs on a click, in either kind of window.
      {"https://example.com/docs", true, false, hand_to_default_handler,
       "handed a page's link to the default handler: https://example.com/docs"},
      {"HtTpS://Example.com/", true, true, hand_to_default_handler,
       "handed a page's link to the default handler: HtTpS://Example.com/"},
      {"mailto:someone@example.com?subject=Hi", true, false, hand_to_default_handler,
       "handed a page's link to the default handler: mailto:someone@example.com?subject=Hi"},
      {"https://example.com/docs", false, false, refuse,
       "refused a page's navigation to https://example.com/docs: not asked for by the user"},
      {"mailto:someone@example.com", false, true, refuse,
       "refused a page's navigation to mailto:someone@example.com: not asked for by the user"},
      // Everything else is refused, clicked or not.
      {"file:///etc/passwd", true, false, refuse,
       "refused a page's navigation to file:///etc/passwd: scheme file is not opened"},
      {"FILE:///etc/passwd", true, true, refuse,
       "refused a page's navigation to FILE:///etc/passwd: scheme file is not opened"},
      {"javascript:alert(1)", true, false, refuse,
       "refused a page's navigation to javascript:alert(1): scheme javascript is not opened"},
      {"data:text/html,<p>x</p>", true, false, refuse,
       "refused a page's navigation to data:text/html,<p>x</p>: scheme data is not opened"},
      {"vnd.custom-app://run?cmd=x", true, false, refuse,
       "refused a page's navigation to vnd.custom-app://run?cmd=x: scheme vnd.custom-app is not "
       "opened"},
      {"blob:https://example.com/5b1f3c", true, false, refuse,
       "refused a page's navigation to blob:https://example.com/5b1f3c: scheme blob is not "
       "opened"},
      {"about:blank", true, true, refuse,
       "refused a page's navigation to about:blank: scheme about is not opened"},
      // Malformed addresses, percent-encoding in the scheme included.
      {"ht%74p://example.com/", true, false, refuse,
       "refused a page's navigation to ht%74p://example.com/: not a valid address"},
      {"https://exa mple.com/", true, false, refuse,
       "refused a page's navigation to https://exa mple.com/: not a valid address"},
      {"", true, false, refuse, "refused a page's navigation to : not a valid address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const NavigationDecision decision = decide(c.url, c.gesture, c.new_window);
    EXPECT_EQ(decision.verdict, c.verdict);
    EXPECT_EQ(decision.log_line, c.log_line);
  }
}

TEST(DecideNavigation, CutsLongAddressesInTheLogAndHandsNoneTooLongOn) {
  const std::string path(kMaxHandedOffAddress, 'a');
  const std::string too_long = "https://example.com/" + path;
  const NavigationDecision refused = decide(too_long, true, false);
  EXPECT_EQ(refused.verdict, NavigationVerdict::refuse);
  EXPECT_EQ(refused.log_line, "refused a page's navigation to " +
                                  too_long.substr(0, kLoggedAddressLength) +
                                  ": the address is too long");

  const std::string long_enough = "https://example.com/" + path.substr(0, 1000);
  const NavigationDecision handed = decide(long_enough, true, false);
  EXPECT_EQ(handed.verdict, NavigationVerdict::hand_to_default_handler);
  EXPECT_EQ(handed.log_line, "handed a page's link to the default handler: " +
                                 long_enough.substr(0, kLoggedAddressLength));

  const std::string long_scheme(300, 'x');
  EXPECT_EQ(decide(long_scheme + ":x", true, false).log_line,
            "refused a page's navigation to " + (long_scheme + ":x").substr(0, 200) + ": scheme " +
                long_scheme.substr(0, 200) + " is not opened");
}

}  // namespace
}  // namespace parvane::appdef
