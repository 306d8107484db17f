// The Win32 backend's route to the host, driven by the engine double: what the double reports
// goes through framework/win32's WebViewRoute, as a WebView2's events will.

#include "framework/win32/web_view_route.hpp"
#include "host/web_view_driver.hpp"
#include "host/win32/engine_double.hpp"

namespace parvane::testing {
namespace {

using framework::NavigationAnswer;

// Joins the route and the engine double in a loop: the shell's moves enter through route_, the
// page's moves through engine_, and the events the engine raises go back into route_.
class EngineDoubleDriver final : public WebViewDriver {
 public:
  EngineDoubleDriver(const framework::WebContentHandlers& content,
                     framework::NavigationPolicy policy)
      : route_(content, {.window_label = "main",
                         .webview_label = "main",
                         .navigation_policy = std::move(policy),
                         .custom_schemes_as_localhost_hosts = true}),
        engine_(route_) {
    // Each needs the other: the engine takes the route as its event sink when it is built, so the
    // route can learn of the engine only afterwards.
    route_.attach(engine_);
  }

  void shell_loads(const std::string& url) override { route_.load(url); }

  NavigationAnswer page_navigates(const framework::NavigationStart& start) override {
    return engine_.page_navigates(start);
  }

  NavigationAnswer page_opens_window(const framework::NewWindowRequest& request) override {
    return engine_.events().new_window_requested(request);
  }

  std::string current_url() const override { return engine_.url(); }

  framework::MessageOutcome page_posts(framework::PostedMessage message) override {
    return engine_.events().message_received(std::move(message));
  }

  PostedOnTheWay page_posts_on_its_way(framework::PostedMessage message,
                                       const framework::NavigationStart& start) override {
    // The message is delivered between the start and the commit. If the navigation may proceed,
    // url() then gives the new address although its document has not committed; otherwise it still
    // gives the old one.
    const NavigationAnswer answer = engine_.page_starts_navigating(start);
    const framework::MessageOutcome outcome = engine_.events().message_received(std::move(message));
    // Read before the commit, so the result holds the address as it stood while the page was on
    // its way.
    const std::string shown = engine_.url();
    if (answer == NavigationAnswer::proceed) {
      engine_.page_commits();
    }
    return {.outcome = outcome, .shown = shown, .answer = answer};
  }

  std::optional<framework::HttpResponse> page_requests(framework::WebRequest request) override {
    // The responder holds a reference to this local, so the answer has to come before this method
    // returns. A request left unanswered by then gives nullopt.
    std::optional<framework::HttpResponse> answer;
    engine_.events().resource_requested(
        std::move(request), framework::WebResponder([&](framework::HttpResponse response) {
          answer = std::move(response);
        }));
    return answer;
  }

  framework::DownloadAnswer page_offers_download(
      const framework::DownloadStart& download) override {
    return engine_.events().download_starting(download);
  }

  void shell_closes() override { route_.window_closing(); }

 private:
  // Declared before engine_, whose constructor binds a reference to it: members are built in this
  // order and destroyed in reverse, so the route outlives the engine.
  framework::win32::WebViewRoute route_;
  EngineDouble engine_;
};

}  // namespace

const appdef::PlatformDescriptor& engine_platform() {
  return appdef::windows_platform();
}

std::string application_server() {
  return "http://127.0.0.1:4123/";
}

std::string page_of_the_web() {
  return "https://example.com/";
}

std::unique_ptr<WebViewDriver> drive_web_view(const framework::WebContentHandlers& content,
                                              framework::NavigationPolicy policy) {
  return std::make_unique<EngineDoubleDriver>(content, std::move(policy));
}

}  // namespace parvane::testing
