#pragma once

// One web view's rules, decided once above the backends. A backend turns what its engine reports
// (a navigation about to start, a request on a custom scheme, a posted message, a new window a
// page asks for, a download) into the plain values below, calls the host on the main thread, and
// carries out the answer; it decides nothing itself. The host holds what the rules need to know
// of the web view between events: whether the shell itself chose the next address, which
// document is committed, whether the window is on its way out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app_origin.hpp"
#include "framework/engine_events.hpp"
#include "framework/web_content.hpp"
#include "framework/window.hpp"

namespace parvane::framework {

struct WebViewHostSetup {
  std::string window_label;
  std::string webview_label;
  // The window's answer to where its pages may take it (WindowOptions::navigation_policy).
  NavigationPolicy navigation_policy;
  // The form in which the backend's engine shows custom schemes to pages
  // (CustomSchemeForm::as_localhost_hosts).
  bool custom_schemes_as_localhost_hosts = false;
};

class WebViewHost {
 public:
  // `content` must outlive the host.
  WebViewHost(const WebContentHandlers& content, WebViewHostSetup setup);

  // The scripts every top-level document runs at its start, in order: the application's, then
  // the window's own `initialization_script` (when not empty).
  std::vector<std::string> document_start_scripts(const std::string& initialization_script) const;

  // The shell is about to load an address of its own choosing: the next navigation may enter
  // the shell's own schemes.
  void shell_navigates();

  // Whether a navigation may go ahead, for engines that report top-level navigations only: the
  // shell's schemes first (may_enter), then the window's policy, which the shell's own choice of
  // address is not put to.
  NavigationAnswer navigation_starting(const NavigationStart& start);
  // The first half of navigation_starting, for engines that report every frame's navigations
  // and tell the top-level frame's apart only once they load: whether it may enter the shell's
  // own schemes. The application origin is what the permission set trusts, so a page must not
  // become it: a navigation into one of the shell's schemes goes ahead only when the shell
  // started it or when the committed document is of that scheme already, and a redirect into
  // them never does (a server's answer is not the shell's choice). Writes a refusal line.
  bool may_enter(const NavigationStart& start);
  // The second half: the window's policy on a top-level navigation.
  NavigationAnswer top_level_navigation(const NavigationRequest& request) const;
  // No new window is ever made; the policy may send the window itself there
  // (NavigationAnswer::load_in_this_window).
  NavigationAnswer new_window_requested(const NewWindowRequest& request) const;
  // The web view committed a new top-level document at `url`.
  void document_committed(std::string_view url);
  // Counts the committed top-level documents: what one document was promised must not reach the
  // next.
  std::uint64_t document() const { return document_; }

  // A request on one of the application's custom schemes, answered through `responder` (now or
  // later, from any thread). An address on no scheme of the application gets a 404.
  void scheme_request(WebRequest request, WebResponder responder) const;
  // Hands a posted string to the application, stamped with this web view and its document.
  MessageOutcome message_posted(PostedMessage message) const;

  DownloadAnswer download_starting(const DownloadStart& download) const;
  // The window is on its way out: its downloads are cancelled unasked from now on.
  void window_closing() { closing_ = true; }

  // A line for the application's error output about something refused to a page.
  void refuse(std::string line) const;
  // Who sends what this web view's current document sends.
  PageSender sender() const;

 private:
  bool enters(const NavigationStart& start, bool shell_started) const;

  const WebContentHandlers& content_;
  WebViewHostSetup setup_;
  CustomSchemeForm schemes_;
  bool shell_navigation_pending_ = false;
  std::string committed_url_;
  std::uint64_t document_ = 0;
  bool closing_ = false;
};

}  // namespace parvane::framework
