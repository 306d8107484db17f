// The GTK backend's route to the host, without the engine: WebKitGTK asks about every frame's
// navigation before it knows which frame's load it is, so the guard puts each to the host's
// check of the shell's schemes, and the policy hears the top-level load once it starts; the
// shell's own load is never put to the policy.

#include "framework/web_view_host.hpp"
#include "host/web_view_driver.hpp"

namespace parvane::testing {
namespace {

using framework::NavigationAnswer;

class TwoPhaseDriver final : public WebViewDriver {
 public:
  TwoPhaseDriver(const framework::WebContentHandlers& content, framework::NavigationPolicy policy)
      : host_(content, {.window_label = "main",
                        .webview_label = "main",
                        .navigation_policy = std::move(policy),
                        .custom_schemes_as_localhost_hosts = false}) {}

  void shell_loads(const std::string& url) override {
    host_.shell_navigates();
    if (host_.may_enter({.url = url, .is_redirect = false, .user_gesture = false})) {
      commit(url);
    }
  }

  NavigationAnswer page_navigates(const framework::NavigationStart& start) override {
    const NavigationAnswer answer = start_load(start);
    if (answer == NavigationAnswer::proceed) {
      commit(start.url);
    }
    return answer;
  }

  PostedOnTheWay page_posts_on_its_way(framework::PostedMessage message,
                                       const framework::NavigationStart& start) override {
    const NavigationAnswer answer = start_load(start);
    if (answer == NavigationAnswer::proceed) {
      // WebKit shows the address of the load it has started.
      url_ = start.url;
    }
    const framework::MessageOutcome outcome = host_.message_posted(std::move(message));
    if (answer == NavigationAnswer::proceed) {
      commit(start.url);
    }
    return {.outcome = outcome, .shown = url_, .answer = answer};
  }

  NavigationAnswer page_opens_window(const framework::NewWindowRequest& request) override {
    const NavigationAnswer answer = host_.new_window_requested(request);
    if (answer == NavigationAnswer::load_in_this_window) {
      (void)page_navigates({.url = request.url, .is_redirect = false, .user_gesture = false});
    }
    return answer;
  }

  std::string current_url() const override { return url_; }

  framework::MessageOutcome page_posts(framework::PostedMessage message) override {
    return host_.message_posted(std::move(message));
  }

  std::optional<framework::HttpResponse> page_requests(framework::WebRequest request) override {
    std::optional<framework::HttpResponse> answer;
    host_.scheme_request(std::move(request),
                         framework::WebResponder([&](framework::HttpResponse response) {
                           answer = std::move(response);
                         }));
    return answer;
  }

  framework::DownloadAnswer page_offers_download(
      const framework::DownloadStart& download) override {
    return host_.download_starting(download);
  }

  void shell_closes() override { host_.window_closing(); }

 private:
  // Whether the page's top-level load starts: the guard's check of every frame's navigation,
  // then the policy on the top-level load.
  NavigationAnswer start_load(const framework::NavigationStart& start) {
    if (!host_.may_enter(start)) {
      return NavigationAnswer::stop;
    }
    return host_.top_level_navigation(
        {.url = start.url, .user_gesture = start.user_gesture, .new_window = false});
  }

  void commit(const std::string& url) {
    url_ = url;
    host_.document_committed(url);
  }

  framework::WebViewHost host_;
  std::string url_;
};

}  // namespace

const appdef::PlatformDescriptor& engine_platform() {
  return appdef::linux_platform();
}

std::string application_server() {
  return "http://127.0.0.1:4123/";
}

std::string page_of_the_web() {
  return "https://example.com/";
}

std::unique_ptr<WebViewDriver> drive_web_view(const framework::WebContentHandlers& content,
                                              framework::NavigationPolicy policy) {
  return std::make_unique<TwoPhaseDriver>(content, std::move(policy));
}

}  // namespace parvane::testing
