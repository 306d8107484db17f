#pragma once

// The Win32 backend's route between a window's engine and its WebViewHost: every event of the
// engine goes to the host as it is, and the host's answers that need the engine (a page the
// window loads itself instead of a new window) are carried out on it. Nothing is decided here.

#include <string>
#include <vector>

#include "framework/web_view_host.hpp"
#include "framework/win32/page_engine.hpp"

namespace parvane::framework::win32 {

class WebViewRoute final : public PageEvents {
 public:
  // `content` must outlive the route.
  WebViewRoute(const WebContentHandlers& content, WebViewHostSetup setup);
  WebViewRoute(const WebViewRoute&) = delete;
  WebViewRoute& operator=(const WebViewRoute&) = delete;
  ~WebViewRoute() = default;

  // The scripts the engine runs at the start of every top-level document.
  std::vector<std::string> document_start_scripts(const std::string& initialization_script) const {
    return host_.document_start_scripts(initialization_script);
  }
  // From here on, `engine` carries out the answers; it must outlive the route's use.
  void attach(PageEngine& engine) { engine_ = &engine; }
  // Loads the window's own choice of address.
  void load(const std::string& url);
  void window_closing() { host_.window_closing(); }
  const WebViewHost& host() const { return host_; }

  NavigationAnswer navigation_starting(const NavigationStart& start) override;
  void document_committed(const std::string& url) override;
  NavigationAnswer new_window_requested(const NewWindowRequest& request) override;
  void resource_requested(WebRequest request, WebResponder responder) override;
  MessageOutcome message_received(PostedMessage message) override;
  DownloadAnswer download_starting(const DownloadStart& download) override;

 private:
  WebViewHost host_;
  PageEngine* engine_ = nullptr;
};

}  // namespace parvane::framework::win32
