#include "host/win32/engine_double.hpp"

namespace parvane::testing {

void EngineDouble::navigate(const std::string& url) {
  (void)page_navigates({.url = url, .is_redirect = false, .user_gesture = false});
}

framework::NavigationAnswer EngineDouble::page_navigates(const framework::NavigationStart& start) {
  const framework::NavigationAnswer answer = events_.navigation_starting(start);
  if (answer == framework::NavigationAnswer::proceed) {
    url_ = start.url;
    events_.document_committed(url_);
  }
  return answer;
}

}  // namespace parvane::testing
