/*
 * Answers each navigation request of the main window with proceed, load in this window, or stop.
 * The returned closure asks appdef::decide_navigation for a verdict, and only a hand-off verdict
 * leaves the switch to reach the time check and then the system's default handler. The time of the
 * last hand-off and the log limiter sit in one PolicyState, which outlives the call that creates
 * it.
 */
#include "shell/navigation_policy.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "appdef/navigation_decision.hpp"
#include "appdef/platform_descriptor.hpp"
#include "bridge/log_limiter.hpp"
#include "platform/os.hpp"

namespace parvane::shell {
namespace {

using Clock = std::chrono::steady_clock;

// A user's click hands on one address; a page that asks for more in the same moment is refused.
constexpr Clock::duration kHandOffInterval = std::chrono::seconds(1);

constexpr std::array<std::string_view, 2> kShellSchemes{appdef::kAppOriginScheme,
                                                        appdef::kCommandScheme};

// A string_view need not end in NUL, so the length goes along as the precision.
void write_to_standard_error(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

struct PolicyState {
  bridge::LogLimiter log{20, std::chrono::seconds(10)};
  std::mutex mutex;
  std::optional<Clock::time_point> last_hand_off;

  void write(std::string line) { log.write(write_to_standard_error, std::move(line)); }

  // True when no address was handed on a moment ago; takes this moment for this one.
  bool take_hand_off_turn() {
    // Check and update share one lock, so two simultaneous requests cannot both take the turn.
    const std::lock_guard lock(mutex);
    const Clock::time_point now = Clock::now();
    // A refused request leaves last_hand_off alone: after a hand-off at 0 s, one at 0.4 s is
    // refused and one at 1.0 s passes.
    if (last_hand_off && now - *last_hand_off < kHandOffInterval) {
      return false;
    }
    last_hand_off = now;
    return true;
  }
};

}  // namespace

framework::NavigationPolicy main_window_navigation_policy(std::string application_origin) {
  // The mutex makes PolicyState uncopyable; through the shared pointer, copies of the closure keep
  // one common limit.
  auto state = std::make_shared<PolicyState>();
  return
      [state, origin = std::move(application_origin)](const framework::NavigationRequest& request) {
        const appdef::NavigationDecision decision =
            appdef::decide_navigation({.url = request.url,
                                       .application_origin = origin,
                                       .shell_schemes = kShellSchemes,
                                       .user_gesture = request.user_gesture,
                                       .new_window = request.new_window});
        switch (decision.verdict) {
          case appdef::NavigationVerdict::allow:
            return framework::NavigationAnswer::proceed;
          case appdef::NavigationVerdict::load_in_main_window:
            return framework::NavigationAnswer::load_in_this_window;
          case appdef::NavigationVerdict::refuse:
            state->write(decision.log_line);
            return framework::NavigationAnswer::stop;
          case appdef::NavigationVerdict::hand_to_default_handler:
            break;
        }
        // The turn is taken before the handler runs, so a failed opening uses it up too.
        if (!state->take_hand_off_turn()) {
          state->write("refused a page's navigation to " +
                       request.url.substr(0, appdef::kLoggedAddressLength) +
                       ": another address was handed on a moment ago");
          return framework::NavigationAnswer::stop;
        }
        state->write(decision.log_line);
        if (Result<void> opened = os::open_with_default_handler(request.url); !opened) {
          state->write("could not hand a page's link to the default handler: " +
                       opened.error().full_text());
        }
        // The window stays on its page, whether or not the handler opened the address.
        return framework::NavigationAnswer::stop;
      };
}

}  // namespace parvane::shell
