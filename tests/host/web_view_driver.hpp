#pragma once

// A web view as the shared host tests drive it: what its page does, as an engine reports it, goes
// through the route of the backend the test program was built for to that web view's
// WebViewHost, and the engine carries out the answers. Each test program defines the two
// functions below: the Linux unit tests with the GTK backend's two-phase route (every frame's
// navigation checked for the shell's schemes, the top-level load put to the policy when it
// starts), the Windows tests with the Win32 backend's route and an engine double, the end-to-end
// tests with the GTK backend's real window on a real WebKitGTK web view (host/gtk/).

#include <memory>
#include <optional>
#include <string>

#include "appdef/platform_descriptor.hpp"
#include "framework/engine_events.hpp"
#include "framework/web_content.hpp"
#include "framework/window.hpp"

namespace parvane::testing {

class WebViewDriver {
 public:
  virtual ~WebViewDriver() = default;
  // The shell loads `url` of its own choosing; the engine commits it.
  virtual void shell_loads(const std::string& url) = 0;
  // The page's top-level document moves; when the answer is to proceed, the engine commits the
  // new document.
  virtual framework::NavigationAnswer page_navigates(const framework::NavigationStart& start) = 0;
  virtual framework::NavigationAnswer page_opens_window(
      const framework::NewWindowRequest& request) = 0;
  // The address of the document the engine shows.
  virtual std::string current_url() const = 0;
  virtual framework::MessageOutcome page_posts(framework::PostedMessage message) = 0;
  // The top-level document posts `message` while its window is on its way to `start`, before
  // the new document has come (once a redirect has come, WebKit shows its address meanwhile).
  // Then the move ends as in page_navigates.
  struct PostedOnTheWay {
    framework::MessageOutcome outcome;
    std::string shown;  // the address the engine showed when the message arrived
    framework::NavigationAnswer answer;
  };
  virtual PostedOnTheWay page_posts_on_its_way(framework::PostedMessage message,
                                               const framework::NavigationStart& start) = 0;
  // The answer of a request on a custom scheme, if one came while the call ran.
  virtual std::optional<framework::HttpResponse> page_requests(framework::WebRequest request) = 0;
  virtual framework::DownloadAnswer page_offers_download(
      const framework::DownloadStart& download) = 0;
  // The shell asks the window to close.
  virtual void shell_closes() = 0;
};

// The platform whose form of custom-scheme addresses the engine serves.
const appdef::PlatformDescriptor& engine_platform();

// The application's server as the engine reaches it ("http://127.0.0.1:<port>/"), whose pages
// "page" and "report" the engine can load, and a page of the web outside it.
std::string application_server();
std::string page_of_the_web();

// A web view labelled "main" in the window "main". `content` must outlive it.
std::unique_ptr<WebViewDriver> drive_web_view(const framework::WebContentHandlers& content,
                                              framework::NavigationPolicy policy);

}  // namespace parvane::testing
