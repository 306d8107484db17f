#include "framework/web_view_host.hpp"

#include <cstdio>
#include <optional>
#include <utility>

namespace parvane::framework {
namespace {

// A refusal line quotes at most this much of the page's address.
constexpr std::size_t kQuotedAddress = 200;

CustomSchemeForm scheme_form(const WebContentHandlers& content, bool as_localhost_hosts) {
  CustomSchemeForm form{
      .origin_scheme = {}, .schemes = {}, .as_localhost_hosts = as_localhost_hosts};
  for (const auto& [scheme, handler] : content.schemes) {
    form.schemes.push_back(scheme);
  }
  return form;
}

}  // namespace

WebViewHost::WebViewHost(const WebContentHandlers& content, WebViewHostSetup setup)
    : content_(content),
      setup_(std::move(setup)),
      schemes_(scheme_form(content, setup_.custom_schemes_as_localhost_hosts)) {}

std::vector<std::string> WebViewHost::document_start_scripts(
    const std::string& initialization_script) const {
  std::vector<std::string> scripts;
  if (content_.scripts) {
    scripts = content_.scripts(setup_.window_label, setup_.webview_label);
  }
  if (!initialization_script.empty()) {
    scripts.push_back(initialization_script);
  }
  return scripts;
}

void WebViewHost::shell_navigates() {
  shell_navigation_pending_ = true;
}

NavigationAnswer WebViewHost::navigation_starting(const NavigationStart& start) {
  const bool shell_started = std::exchange(shell_navigation_pending_, false);
  if (!enters(start, shell_started)) {
    return NavigationAnswer::stop;
  }
  // The shell's own choice is not the page's to be judged by the page's policy.
  if (shell_started) {
    return NavigationAnswer::proceed;
  }
  return top_level_navigation(
      {.url = start.url, .user_gesture = start.user_gesture, .new_window = false});
}

bool WebViewHost::may_enter(const NavigationStart& start) {
  return enters(start, std::exchange(shell_navigation_pending_, false));
}

bool WebViewHost::enters(const NavigationStart& start, bool shell_started) const {
  const std::optional<std::string> scheme = addressed_custom_scheme(start.url, schemes_);
  if (!scheme) {
    return true;
  }
  const bool allowed =
      !start.is_redirect &&
      (shell_started || addressed_custom_scheme(committed_url_, schemes_) == scheme);
  if (!allowed) {
    refuse("refused a page's navigation into the shell's own address " +
           start.url.substr(0, kQuotedAddress));
  }
  return allowed;
}

NavigationAnswer WebViewHost::top_level_navigation(const NavigationRequest& request) const {
  if (!setup_.navigation_policy) {
    return request.new_window ? NavigationAnswer::stop : NavigationAnswer::proceed;
  }
  return setup_.navigation_policy(request);
}

NavigationAnswer WebViewHost::new_window_requested(const NewWindowRequest& request) const {
  return top_level_navigation(
      {.url = request.url, .user_gesture = request.user_gesture, .new_window = true});
}

void WebViewHost::document_committed(std::string_view url) {
  committed_url_ = std::string(url);
  ++document_;
}

void WebViewHost::scheme_request(WebRequest request, WebResponder responder) const {
  request.sender = sender();
  const std::optional<std::string> scheme = addressed_custom_scheme(request.url, schemes_);
  const auto handler = scheme ? content_.schemes.find(*scheme) : content_.schemes.end();
  if (handler == content_.schemes.end()) {
    std::move(responder).respond({.status = 404});
    return;
  }
  handler->second(std::move(request), std::move(responder));
}

MessageOutcome WebViewHost::message_posted(PostedMessage message) const {
  if (message.text.view().size() > content_.max_message_bytes) {
    return MessageOutcome::too_large;
  }
  if (!content_.on_message) {
    return MessageOutcome::unheard;
  }
  PageSender from = sender();
  from.document_url = std::move(message.document_url);
  from.top_frame = message.top_frame;
  content_.on_message({.text = std::move(message.text), .sender = std::move(from)});
  return MessageOutcome::handed_on;
}

DownloadAnswer WebViewHost::download_starting(const DownloadStart&) const {
  return closing_ ? DownloadAnswer::cancel : DownloadAnswer::ask_where_to_save;
}

void WebViewHost::refuse(std::string line) const {
  if (content_.on_refusal) {
    content_.on_refusal(std::move(line));
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

PageSender WebViewHost::sender() const {
  return {.window_label = setup_.window_label,
          .webview_label = setup_.webview_label,
          .document_url = {},
          .top_frame = true,
          .document = document_};
}

}  // namespace parvane::framework
