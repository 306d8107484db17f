#pragma once

// What the window shell carries between the application and the pages of its web views, as
// plain values: requests on the application's custom schemes, strings a page posts to its
// message channel, and the scripts every web view runs first. Each backend turns its engine's
// requests and messages into these values and back; what they mean is the application's
// business.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http_response.hpp"

namespace parvane::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The labels and address of the web view a request or message came from.
struct PageSender {
  std::string window_label;
  std::string webview_label;
  std::string webview_url;  // the web view's current address
};

struct WebRequest {
  std::string method;  // "POST", "OPTIONS", ...
  std::string url;     // e.g. "ipc://localhost/plugin%3Aapp%7Cversion"
  HttpHeaders headers;
  std::string body;  // bytes
  PageSender sender;

  // The first header named `name`, compared without regard to ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;
};

// Answers one request, once, from any thread. Move-only; answering consumes it. One destroyed
// unanswered sends nothing: the page's request stays pending.
class WebResponder {
 public:
  using Sink = std::function<void(HttpResponse)>;
  explicit WebResponder(Sink sink) : sink_(std::move(sink)) {}
  WebResponder(WebResponder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  WebResponder& operator=(WebResponder&& other) noexcept {
    sink_ = std::exchange(other.sink_, nullptr);
    return *this;
  }
  WebResponder(const WebResponder&) = delete;
  WebResponder& operator=(const WebResponder&) = delete;

  void respond(HttpResponse response) &&;

 private:
  Sink sink_;
};

struct WebMessage {
  std::string text;  // what the page posted
  PageSender sender;
};

using SchemeHandler = std::function<void(WebRequest, WebResponder)>;

// The application's side of every web view. Handlers run on the main thread.
struct WebContentHandlers {
  // Custom URL schemes ("<scheme>://localhost/..."), served for every web view.
  std::map<std::string, SchemeHandler, std::less<>> schemes;
  // Strings posted with window.ipc.postMessage from a top-level document.
  std::function<void(WebMessage)> on_message;
  // Run in the top-level frame of every document at document start, in this order, before the
  // window's own initialization script.
  std::function<std::vector<std::string>(std::string_view window_label,
                                         std::string_view webview_label)>
      scripts;
  // A web view has ended; its page can no longer be reached.
  std::function<void(std::string_view webview_label)> on_webview_destroyed;
};

}  // namespace parvane::platform
