// The GTK backend as it ships: the application's real window (gtk::AppWindow with its
// WebViewHost) on a real WebKitGTK web view with the real web-process extension, under Xvfb. Each
// driver call makes the real page do what it says, and the driver waits for what the engine and
// the host did about it: the shell's load opens the window on the address; a page's navigation
// is the user's click on a link (xdotool) for a gesture, or for none the page's script setting
// `location.href` from a timer longer than the engine hands the user's activation on to, through a
// loopback server's 302 for a redirect, which the server may hold while the old document posts;
// a message is posted through the page's real message channel, by the document or by a frame at
// the address the message claims; a request is the page's fetch.
//
// The driver learns what happened from the handlers the case passes, which it wraps: the policy's
// answers, the refusal lines, the messages handed on. Every document of the window reports, at
// its start, through the same message channel, with a marker the case's handler never sees; a
// second marker after a posted message says when the channel has delivered everything before it.
//
// What a real page cannot do fails the call, so that a case that needs it runs on the other
// drivers only (tests/CMakeLists.txt names the cases this driver runs).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "host/gtk/loopback_site.hpp"
#include "host/gtk/real_engine.hpp"
#include "host/web_view_driver.hpp"
#include "support/child_process.hpp"
#include "support/http_test_server.hpp"

namespace parvane::testing {
namespace {

using framework::NavigationAnswer;

// The title of the driver's window, by which a click finds it.
constexpr std::string_view kTitle = "real engine driver";

// Begins the driver's own messages; no case posts it.
constexpr std::string_view kMarker = "\x01real-engine-driver:";

std::string js(std::string_view text) {
  return nlohmann::json(text).dump();
}

// Every document reports its address as it starts.
std::string ready_script() {
  return "window.ipc.postMessage(" + js(std::string(kMarker) + "ready ") + " + location.href);";
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// What the wrapped handlers saw, shared with them.
struct Seen {
  // The applications' answers to requests on its schemes, which may come from any thread.
  void answered(std::string url, framework::HttpResponse response) {
    const std::lock_guard lock(mutex);
    answers_to_requests.emplace_back(std::move(url), std::move(response));
  }
  std::vector<std::pair<std::string, framework::HttpResponse>> answered_requests() const {
    const std::lock_guard lock(mutex);
    return answers_to_requests;
  }
  mutable std::mutex mutex;
  std::vector<std::pair<std::string, framework::HttpResponse>> answers_to_requests;

  std::multimap<std::string, std::uint64_t> ready;  // document address -> document number
  std::vector<std::string> pings;
  // The policy's answers, to top-level navigations and to new windows.
  struct Answer {
    std::string url;
    bool new_window;
    NavigationAnswer answer;
  };
  std::vector<Answer> answers;
  std::vector<std::string> refusals;
  std::size_t handed_on = 0;
};

class RealEngineDriver final : public WebViewDriver {
 public:
  RealEngineDriver(const framework::WebContentHandlers& content, framework::NavigationPolicy policy)
      : content_(content), policy_(std::move(policy)) {}

  ~RealEngineDriver() override { close_window(); }

  void shell_loads(const std::string& url) override {
    // The GTK backend's shell chooses an address only as it opens a window: its next load is a
    // new window on it.
    close_window();
    open_window(url);
  }

  NavigationAnswer page_navigates(const framework::NavigationStart& start) override {
    ensure_window();
    const Marks before = marks(start.url);
    page_goes(address_for(start), start.user_gesture);
    return settle(start.url, before);
  }

  NavigationAnswer page_opens_window(const framework::NewWindowRequest& request) override {
    ensure_window();
    if (!request.user_gesture) {
      ADD_FAILURE() << "WebKit's popup blocker keeps window.open without the user's click from "
                       "the shell: a real page cannot ask for "
                    << request.url << " so";
      return NavigationAnswer::stop;
    }
    const Marks before = marks(request.url);
    const std::size_t asked = seen_->answers.size();
    // The page waits for the shell's answer to window.open, so the message after it comes after
    // the host has decided.
    const std::string ping = std::to_string(++pings_);
    user_clicks("", "window.open(" + js(request.url) + "); window.ipc.postMessage(" +
                        js(std::string(kMarker) + "ping " + ping) + ");");
    pump_until([&] { return std::ranges::find(seen_->pings, ping) != seen_->pings.end(); },
               "the page's answer " + ping);
    // Without a policy, the host answers by itself, and nothing is loaded.
    const NavigationAnswer answer =
        seen_->answers.size() > asked ? seen_->answers[asked].answer : NavigationAnswer::stop;
    if (answer == NavigationAnswer::load_in_this_window) {
      (void)settle(request.url, before);
    }
    return answer;
  }

  std::string current_url() const override { return window_ != nullptr ? window_->url() : ""; }

  framework::MessageOutcome page_posts(framework::PostedMessage message) override {
    ensure_window();
    if (!content_.on_message) {
      ADD_FAILURE() << "the GTK window keeps the host's answer to itself: without a handler, "
                       "nothing of the real engine shows that a message went unheard";
      return framework::MessageOutcome::unheard;
    }
    if (!message.top_frame) {
      return post_from_frame(std::move(message));
    }
    if (message.document_url != current_url()) {
      ADD_FAILURE() << "a real page's top-level document is the one the window shows: it cannot "
                       "post as "
                    << message.document_url << " while the window shows " << current_url();
      return framework::MessageOutcome::unheard;
    }
    return post_from_document(std::move(message));
  }

  PostedOnTheWay page_posts_on_its_way(framework::PostedMessage message,
                                       const framework::NavigationStart& start) override {
    ensure_window();
    const std::string path = path_on_site(start.url);
    if (path.empty()) {
      ADD_FAILURE() << "the driver holds a load of its own server only: " << start.url;
      return {};
    }
    // The server holds the answer, so the load stays on its way while the old document posts.
    loopback_site().hold(path);
    const Marks before = marks(start.url);
    const std::size_t requested = loopback_site().requests().size();
    page_goes(address_for(start), start.user_gesture);
    pump_until(
        [&] {
          const std::vector<SeenRequest> seen = loopback_site().requests();
          return current_url() == start.url &&
                 std::any_of(seen.begin() + static_cast<std::ptrdiff_t>(requested), seen.end(),
                             [&](const SeenRequest& request) { return request.target == path; });
        },
        "the load of " + start.url + " on its way");
    PostedOnTheWay posted;
    posted.outcome = post_from_document(std::move(message));
    posted.shown = current_url();
    loopback_site().release(path);
    posted.answer = settle(start.url, before);
    return posted;
  }

  std::optional<framework::HttpResponse> page_requests(framework::WebRequest request) override {
    ensure_window();
    if (request.method != "GET" || !request.headers.empty() || !request.body.empty()) {
      // A page's fetch sets its own Origin, which a case claims for itself.
      ADD_FAILURE() << "the driver's page fetches plain GETs only: " << request.method << " "
                    << request.url;
      return std::nullopt;
    }
    const std::size_t before = seen_->answered_requests().size();
    const std::string ping = std::to_string(++pings_);
    // A fetch of another scheme may not read its answer; the handler's answer is what counts.
    window_->eval_script("fetch(" + js(request.url) +
                         ").catch(() => {}).then(() => window.ipc.postMessage(" +
                         js(std::string(kMarker) + "ping " + ping) + "));");
    pump_until([&] { return std::ranges::find(seen_->pings, ping) != seen_->pings.end(); },
               "the page's fetch of " + request.url);
    const auto answered = seen_->answered_requests();
    for (std::size_t i = before; i < answered.size(); ++i) {
      if (lower(answered[i].first) == lower(request.url)) {
        return answered[i].second;
      }
    }
    return std::nullopt;
  }

  framework::DownloadAnswer page_offers_download(
      const framework::DownloadStart& download) override {
    ADD_FAILURE() << "this driver does not offer " << download.url;
    return framework::DownloadAnswer::cancel;
  }

  void shell_closes() override { ADD_FAILURE() << "this driver does not close its window"; }

 private:
  // The case's handlers, with the driver listening in.
  framework::WebContentHandlers wrapped_content() {
    framework::WebContentHandlers wrapped = content_;
    wrapped.on_message = [seen = seen_, next = content_.on_message](framework::WebMessage message) {
      const std::string_view text = message.text.view();
      if (!text.starts_with(kMarker)) {
        ++seen->handed_on;
        next(std::move(message));
        return;
      }
      const std::string_view said = text.substr(kMarker.size());
      if (said.starts_with("ready ")) {
        seen->ready.emplace(std::string(said.substr(6)), message.sender.document);
      } else if (said.starts_with("ping ")) {
        seen->pings.emplace_back(said.substr(5));
      }
    };
    for (auto& [scheme, handler] : wrapped.schemes) {
      handler = [seen = seen_, next = handler](framework::WebRequest request,
                                               framework::WebResponder responder) {
        auto inner = std::make_shared<framework::WebResponder>(std::move(responder));
        std::string url = request.url;
        next(std::move(request),
             framework::WebResponder([seen, inner, url](framework::HttpResponse response) {
               seen->answered(url, response);
               std::move(*inner).respond(std::move(response));
             }));
      };
    }
    wrapped.on_refusal = [seen = seen_, next = content_.on_refusal](std::string line) {
      seen->refusals.push_back(line);
      if (next) {
        next(std::move(line));
      }
    };
    return wrapped;
  }

  framework::NavigationPolicy wrapped_policy() {
    if (!policy_) {
      return nullptr;
    }
    return [seen = seen_, next = policy_](const framework::NavigationRequest& request) {
      const NavigationAnswer answer = next(request);
      seen->answers.push_back(
          {.url = request.url, .new_window = request.new_window, .answer = answer});
      return answer;
    };
  }

  void open_window(const std::string& url) {
    framework::App& app = real_engine_app();
    // The application's content goes to every web view, and "main" is one window's label: a
    // case's second web view takes the place of its first.
    if (open_driver != nullptr) {
      open_driver->close_window();
    }
    open_driver = this;
    seen_ = std::make_shared<Seen>();
    app.serve_web_content(wrapped_content());
    Result<framework::Window*> window = app.create_window({.label = "main",
                                                           .url = url,
                                                           .initialization_script = ready_script(),
                                                           .title = std::string(kTitle),
                                                           .navigation_policy = wrapped_policy()});
    ASSERT_TRUE(window) << window.error().full_text();
    window_ = window.value();
    x_window_.clear();
    pump_until([&] { return seen_->ready.contains(url); }, "the shell's load of " + url);
  }

  // The cases that post first need a page to post from.
  void ensure_window() {
    if (window_ == nullptr) {
      open_window(loopback_site().url("/"));
    }
  }

  void close_window() {
    if (window_ == nullptr) {
      return;
    }
    framework::App& app = real_engine_app();
    window_->destroy();
    window_ = nullptr;
    open_driver = nullptr;
    pump_until([&] { return app.window_count() == 0; }, "the window's end");
  }

  // The page goes to `address`: the user clicks a link to it, or the page's script sets
  // `location.href`. The engine runs the shell's script inside the user's activation, which it
  // hands on to the script's timers of up to a second (also through a fetch's answer): the
  // script that goes runs from a longer timer.
  void page_goes(const std::string& address, bool user_gesture) {
    if (user_gesture) {
      user_clicks(address, "");
    } else {
      window_->eval_script("setTimeout(() => { location.href = " + js(address) + "; }, 1100);");
    }
  }

  // The user clicks a link that the page lays over the whole of itself: to `address`, or, with
  // `on_click`, a script that runs instead.
  void user_clicks(const std::string& address, const std::string& on_click) {
    std::string link =
        "{ const a = document.createElement('a'); a.href = " + js(address) +
        "; a.style.position = 'fixed'; a.style.inset = '0'; a.style.zIndex = '2147483647';";
    if (!on_click.empty()) {
      link +=
          " a.addEventListener('click', (event) => { event.preventDefault(); " + on_click + " });";
    }
    sync(link + " document.documentElement.appendChild(a); }");
    if (x_window_.empty()) {
      const CommandResult found =
          run_command({"xdotool", "search", "--sync", "--name", "^" + std::string(kTitle) + "$"});
      x_window_ = found.output.substr(0, found.output.find('\n'));
    }
    ASSERT_FALSE(x_window_.empty()) << "no X window titled " << kTitle;
    ASSERT_EQ(
        run_command({"xdotool", "mousemove", "--window", x_window_, "200", "200", "click", "1"})
            .exit_code,
        0);
  }

  // Where the page goes for `start`: the address itself, or for a redirect a page of the
  // server that answers with it.
  std::string address_for(const framework::NavigationStart& start) {
    if (!start.is_redirect) {
      return start.url;
    }
    const std::string hop = "/hop/" + std::to_string(++hops_);
    loopback_site().answer(hop, {.status = 302, .redirect_to = start.url});
    return loopback_site().url(hop);
  }

  // The top-level document posts `message` through its channel.
  framework::MessageOutcome post_from_document(framework::PostedMessage message) {
    const std::size_t before = seen_->handed_on;
    sync("window.ipc.postMessage(" + js(message.text.view()) + ");");
    // The extension drops a message over the limit before the host sees it: it is as unread.
    return seen_->handed_on > before ? framework::MessageOutcome::handed_on
                                     : framework::MessageOutcome::too_large;
  }

  // A frame of the current document at `message.document_url` posts `message`, and the
  // document pings after it (the extension sends a sub-frame's text empty, so the frame's own
  // ping could not be told apart): the document reaches into a frame of its own origin, and
  // asks a frame of another origin, which the server serves to pass on what it is sent and say
  // so.
  framework::MessageOutcome post_from_frame(framework::PostedMessage message) {
    const std::string ping = std::to_string(++pings_);
    const std::string text = js(message.text.view());
    const std::string post_ping =
        "window.ipc.postMessage(" + js(std::string(kMarker) + "ping " + ping) + ");";
    std::string post;
    if (origin_of(message.document_url) == origin_of(current_url())) {
      post = "f.contentWindow.ipc.postMessage(" + text + "); " + post_ping;
    } else if (const std::string path = path_on_site(message.document_url); !path.empty()) {
      loopback_site().add_page(path,
                               "<!doctype html><script>addEventListener('message', (event) => {"
                               "window.ipc.postMessage(event.data);"
                               "event.source.postMessage('passed on', '*');});</script>");
      post = "addEventListener('message', (event) => { if (event.source === f.contentWindow) { " +
             post_ping + " } }); f.contentWindow.postMessage(" + text + ", '*');";
    } else {
      ADD_FAILURE() << "the driver frames its own server's pages only: " << message.document_url;
      return framework::MessageOutcome::unheard;
    }
    const std::size_t before = seen_->handed_on;
    window_->eval_script("{ const f = document.createElement('iframe'); f.onload = () => { " +
                         post + " }; f.src = " + js(message.document_url) +
                         "; document.documentElement.appendChild(f); }");
    pump_until([&] { return std::ranges::find(seen_->pings, ping) != seen_->pings.end(); },
               "the frame's answer " + ping);
    return seen_->handed_on > before ? framework::MessageOutcome::handed_on
                                     : framework::MessageOutcome::too_large;
  }

  // What the driver had seen of a move to an address before it began.
  struct Marks {
    std::size_t ready;
    std::size_t refused;
    std::size_t answered;
  };
  Marks marks(const std::string& url) const {
    return {.ready = seen_->ready.count(url),
            .refused = seen_->refusals.size(),
            .answered = seen_->answers.size()};
  }

  // Waits until the page's move to `url` has come to its end: its document reports, or the host
  // refused it, or the policy kept the window where it is. Returns the host's answer.
  NavigationAnswer settle(const std::string& url, const Marks& before) {
    const std::size_t ready = before.ready;
    const std::size_t refused = before.refused;
    const auto stopped = [&] {
      for (std::size_t i = before.answered; i < seen_->answers.size(); ++i) {
        const Seen::Answer& given = seen_->answers[i];
        // The answer to a new window sends this one there, if anything.
        if (given.url == url && !given.new_window && given.answer != NavigationAnswer::proceed) {
          return true;
        }
      }
      return false;
    };
    pump_until(
        [&] {
          return seen_->ready.count(url) > ready || seen_->refusals.size() > refused || stopped();
        },
        "the end of the page's move to " + url);
    if (seen_->ready.count(url) > ready) {
      return NavigationAnswer::proceed;
    }
    // The document that stays answers after the stopped load has let go of the window.
    sync();
    pump_until([&] { return current_url() != url; }, "the window's return from " + url);
    // Refused by the host or stopped by the policy: the window stays.
    return NavigationAnswer::stop;
  }

  // Runs `script` in the page, and waits until the page has delivered everything it posted
  // before and meanwhile.
  void sync(const std::string& script = "") {
    const std::string ping = std::to_string(++pings_);
    window_->eval_script(script + "window.ipc.postMessage(" +
                         js(std::string(kMarker) + "ping " + ping) + ");");
    pump_until([&] { return std::ranges::find(seen_->pings, ping) != seen_->pings.end(); },
               "the page's answer " + ping);
  }

  template <class Done>
  void pump_until(Done done, const std::string& what) {
    // A bound on a wait that never ends, not a measure of speed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the real engine never came to " << what;
        return;
      }
      real_engine_app().pump_events_for(std::chrono::milliseconds(5));
    }
  }

  const framework::WebContentHandlers& content_;
  framework::NavigationPolicy policy_;
  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
  framework::Window* window_ = nullptr;
  std::string x_window_;  // its X window, once a click needed it
  int hops_ = 0;
  int pings_ = 0;

  static inline RealEngineDriver* open_driver = nullptr;
};

}  // namespace

const appdef::PlatformDescriptor& engine_platform() {
  return appdef::linux_platform();
}

std::string application_server() {
  return loopback_site().url("/");
}

std::string page_of_the_web() {
  // Another origin than the application's server, on loopback.
  return loopback_site().url("/", "localhost");
}

std::unique_ptr<WebViewDriver> drive_web_view(const framework::WebContentHandlers& content,
                                              framework::NavigationPolicy policy) {
  return std::make_unique<RealEngineDriver>(content, std::move(policy));
}

}  // namespace parvane::testing
