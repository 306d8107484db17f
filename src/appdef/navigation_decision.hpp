#pragma once

// Where a page may take the main window. The window shows the application (the local server's
// origin) and the shell's own pages; a navigation anywhere else never replaces them: web and
// mail addresses go to the user's default handler when the user asked for them (a click), and
// everything else is refused. Plain values in and out, so that every engine's backend carries
// out the same rule.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace parvane::appdef {

enum class NavigationVerdict {
  allow,                    // the window goes there as asked
  load_in_main_window,      // a new window was asked for the application: the main window goes
  hand_to_default_handler,  // the user's browser or mail program opens it; the window stays
  refuse,                   // nothing happens
};

struct NavigationRequest {
  // The address the page asks for, as the engine reports it.
  std::string_view url;
  // The server's origin, "http://127.0.0.1:<port>".
  std::string_view application_origin;
  // The shell's own schemes (lower case); navigations into them are the navigation guard's to
  // judge and are allowed here, except into a new window.
  std::span<const std::string_view> shell_schemes;
  // The navigation comes from the user (a click, a key), not from a script on its own.
  bool user_gesture = false;
  // A target=_blank link or window.open: the page asked for another window.
  bool new_window = false;
};

struct NavigationDecision {
  NavigationVerdict verdict = NavigationVerdict::refuse;
  // For standard error, for a hand-off or a refusal (empty otherwise); the address in it is cut
  // to kLoggedAddressLength bytes.
  std::string log_line;
};

// Addresses longer than this are refused rather than handed to another program.
inline constexpr std::size_t kMaxHandedOffAddress = 8192;
inline constexpr std::size_t kLoggedAddressLength = 200;

NavigationDecision decide_navigation(const NavigationRequest& request);

}  // namespace parvane::appdef
