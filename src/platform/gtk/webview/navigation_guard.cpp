/*
 * Decides a web view's navigations on its decide-policy signal and follows the document in place
 * through load-changed. Each commit records the new address's scheme, and the next navigation into
 * a protected scheme is judged against it. The shell's own loads pass by a one-use flag, which has
 * to be set before WebKit asks for the decision.
 */
#include "platform/gtk/webview/navigation_guard.hpp"

#include <algorithm>
#include <utility>

#include "platform/gtk/glib_ref.hpp"

namespace parvane::platform::gtk {
namespace {

// The scheme of `uri`, lower case; empty when it has none.
std::string scheme_of(const char* uri) {
  if (uri == nullptr) {
    return {};
  }
  const auto scheme = GRef<char, g_free>::adopt(g_uri_parse_scheme(uri));
  if (!scheme) {
    return {};
  }
  // Schemes are compared exactly, so an address starting with HTTPS: must give https; the
  // protected schemes are kept as passed and have to be lower case already.
  const auto lower = GRef<char, g_free>::adopt(g_ascii_strdown(scheme.get(), -1));
  return lower.get();
}

}  // namespace

NavigationGuard::NavigationGuard(WebKitWebView* web_view,
                                 std::vector<std::string> protected_schemes,
                                 std::function<void(std::string line)> report_refusal)
    : web_view_(GObjectRef<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref(web_view)))),
      protected_schemes_(std::move(protected_schemes)),
      report_refusal_(std::move(report_refusal)) {
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), this);
  // The view may already show a document; without an address the scheme is empty.
  committed_scheme_ = scheme_of(webkit_web_view_get_uri(web_view));
}

NavigationGuard::~NavigationGuard() {
  g_signal_handlers_disconnect_by_data(web_view_.get(), this);
}

bool NavigationGuard::is_protected(const std::string& scheme) const {
  return std::find(protected_schemes_.begin(), protected_schemes_.end(), scheme) !=
         protected_schemes_.end();
}

bool NavigationGuard::allows(WebKitNavigationAction* action) {
  // Cleared before any of the returns below, so the permission is spent even on an unprotected
  // address or a refused redirect.
  const bool shell_started = std::exchange(shell_navigation_pending_, false);
  const bool redirect = webkit_navigation_action_is_redirect(action) != FALSE;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string scheme = scheme_of(uri);
  if (!is_protected(scheme)) {
    return true;
  }
  if (redirect) {
    return false;
  }
  // With https committed, a page's link into a protected scheme is refused; from that same scheme
  // it passes, from a different protected one it does not.
  return shell_started || committed_scheme_ == scheme;
}

gboolean NavigationGuard::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;  // WebKit's own handling: no new windows, downloads as the context decides
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (static_cast<NavigationGuard*>(self)->allows(action)) {
    return FALSE;
  }
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  static_cast<NavigationGuard*>(self)->report_refusal_(
      "refused a page's navigation into the shell's own address " +
      std::string(uri != nullptr ? uri : "").substr(0, 200));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void NavigationGuard::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event,
                                      gpointer self) {
  // Until the commit the old document is still in place, and its scheme must go on deciding.
  if (event != WEBKIT_LOAD_COMMITTED) {
    return;
  }
  auto& guard = *static_cast<NavigationGuard*>(self);
  guard.committed_scheme_ = scheme_of(webkit_web_view_get_uri(web_view));
  ++guard.document_;
}

}  // namespace parvane::platform::gtk
