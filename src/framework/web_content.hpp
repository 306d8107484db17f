#pragma once

// What the framework carries between the application and the pages of its web views, as
// plain values: requests on the application's custom schemes, strings a page posts to its
// message channel, and the scripts every web view runs first. Each backend turns its engine's
// requests and messages into these values and back; what they mean is the application's
// business.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/early_refusal.hpp"
#include "framework/http_response.hpp"

namespace parvane::framework {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Who sent a request or message, as the engine tells it: never what the web view happens to
// show when it arrives, which during a navigation (a redirect above all) is already the next
// document's address while the old document still runs.
struct PageSender {
  std::string window_label;
  std::string webview_label;
  // The address of the document that posted a message, taken by the engine in the process that
  // ran it. Empty for a request on a custom scheme: its Origin header, set by the engine, names
  // the sender instead.
  std::string document_url;
  // Whether the sender is the top-level document; messages from sub-frames are not the page's.
  bool top_frame = true;
  // Changes whenever the web view commits a new top-level document: what one document was
  // promised must not reach the next.
  std::uint64_t document = 0;
};

// What reading a request body gave: the bytes, or nothing when the body is longer than asked
// for (`too_large`) or cannot be read.
struct BodyRead {
  std::optional<std::string> bytes;
  bool too_large = false;
};

struct WebRequest {
  std::string method;  // "POST", "OPTIONS", ...
  std::string url;     // e.g. "ipc://localhost/plugin%3Aapp%7Cversion"
  HttpHeaders headers;
  // The body as bytes, for engines (and tests) that hand it over whole.
  std::string body;
  // For engines that stream bodies: reads at most `limit` bytes on demand, so that a request
  // refused by its headers never costs its body. When set, `body` is unused.
  std::function<BodyRead(std::size_t limit)> read_body;
  PageSender sender;

  // The first header named `name`, compared without regard to ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;
  // The body, from read_body or else `body`, if it holds at most `limit` bytes. Once only.
  BodyRead take_body(std::size_t limit);
};

// Answers one request, once, from any thread. Move-only; answering consumes it. One destroyed
// unanswered finishes the request as a bare network failure that tells the page nothing, so
// that the engine lets go of it and its body.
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

// Text as the engine handed it over, kept where it lies: a message of tens of megabytes is
// read once, and most are refused after their first few bytes, so it is never copied. Copies of
// a SharedText share the one text.
class SharedText {
 public:
  SharedText() = default;
  // Owns `text`; implicit, so that text from elsewhere (tests) passes as it is.
  SharedText(std::string text)  // NOLINT(google-explicit-constructor)
      : SharedText(std::make_shared<const std::string>(std::move(text))) {}
  // `view` lies in memory that `owner` keeps alive.
  SharedText(std::shared_ptr<const void> owner, std::string_view view)
      : owner_(std::move(owner)), view_(view) {}

  std::string_view view() const { return view_; }
  operator std::string_view() const { return view_; }  // NOLINT(google-explicit-constructor)

 private:
  explicit SharedText(std::shared_ptr<const std::string> text) : owner_(text), view_(*text) {}

  std::shared_ptr<const void> owner_;
  std::string_view view_;
};

struct WebMessage {
  SharedText text;  // what the page posted
  PageSender sender;
};

using SchemeHandler = std::function<void(WebRequest, WebResponder)>;

// The application's side of every web view. Handlers run on the main thread.
struct WebContentHandlers {
  // Custom URL schemes ("<scheme>://localhost/..."), served for every web view.
  std::map<std::string, SchemeHandler, std::less<>> schemes;
  // Strings posted with window.ipc.postMessage, from any frame; the sender says which.
  std::function<void(WebMessage)> on_message;
  // Longer messages are dropped unread by the web view's host; an engine that can also drops
  // them in the page, with a console error, before they are copied out of it.
  std::size_t max_message_bytes = std::size_t{64} * 1024 * 1024;
  // Without them, web processes refuse nothing themselves (see early_refusal.hpp).
  std::optional<EarlyRefusalRules> early_refusals;
  // Run in the top-level frame of every document at document start, in this order, before the
  // window's own initialization script.
  std::function<std::vector<std::string>(std::string_view window_label,
                                         std::string_view webview_label)>
      scripts;
  // A line for the error output about something the backend refused a page (a navigation into
  // the shell's own schemes). The application decides how many of them get written, so that a
  // page cannot flood its output; with no handler they go to standard error.
  std::function<void(std::string line)> on_refusal;
  // A web view has ended; its page can no longer be reached.
  std::function<void(std::string_view webview_label)> on_webview_destroyed;
};

}  // namespace parvane::framework
