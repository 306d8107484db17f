/*
 * Plays a page's navigation in two steps: the start asks the event sink for an answer, and the
 * commit follows at once only when that answer is proceed.
 */
#include "host/win32/engine_double.hpp"

namespace parvane::testing {

void EngineDouble::navigate(const std::string& url) {
  (void)page_navigates({.url = url, .is_redirect = false, .user_gesture = false});
}

framework::NavigationAnswer EngineDouble::page_navigates(const framework::NavigationStart& start) {
  const framework::NavigationAnswer answer = page_starts_navigating(start);
  if (answer == framework::NavigationAnswer::proceed) {
    page_commits();
  }
  return answer;
}

framework::NavigationAnswer EngineDouble::page_starts_navigating(
    const framework::NavigationStart& start) {
  const framework::NavigationAnswer answer = events_.navigation_starting(start);
  // A navigation that may not proceed leaves the old address in place, so url() still names the
  // page already shown.
  if (answer == framework::NavigationAnswer::proceed) {
    url_ = start.url;
  }
  return answer;
}

}  // namespace parvane::testing
