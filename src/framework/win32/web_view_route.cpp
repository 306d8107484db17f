/*
 * Passes the engine's events to the host and navigates the engine when an address is to load in
 * this window. Without an attached engine, load() still informs the host but loads nothing.
 */
#include "framework/win32/web_view_route.hpp"

#include <utility>

namespace parvane::framework::win32 {

WebViewRoute::WebViewRoute(const WebContentHandlers& content, WebViewHostSetup setup)
    : host_(content, std::move(setup)) {}

void WebViewRoute::load(const std::string& url) {
  // The host hears first because an engine may report navigation_starting from inside navigate(),
  // as AddressText does.
  host_.shell_navigates();
  if (engine_ != nullptr) {
    engine_->navigate(url);
  }
}

NavigationAnswer WebViewRoute::navigation_starting(const NavigationStart& start) {
  return host_.navigation_starting(start);
}

void WebViewRoute::document_committed(const std::string& url) {
  host_.document_committed(url);
}

NavigationAnswer WebViewRoute::new_window_requested(const NewWindowRequest& request) {
  const NavigationAnswer answer = host_.new_window_requested(request);
  if (answer == NavigationAnswer::load_in_this_window && engine_ != nullptr) {
    // Without shell_navigates(), unlike load(): the page asked for this address, and it comes back
    // through navigation_starting when the engine reports it.
    engine_->navigate(request.url);
  }
  return answer;
}

void WebViewRoute::resource_requested(WebRequest request, WebResponder responder) {
  host_.scheme_request(std::move(request), std::move(responder));
}

MessageOutcome WebViewRoute::message_received(PostedMessage message) {
  return host_.message_posted(std::move(message));
}

DownloadAnswer WebViewRoute::download_starting(const DownloadStart& download) {
  return host_.download_starting(download);
}

}  // namespace parvane::framework::win32
