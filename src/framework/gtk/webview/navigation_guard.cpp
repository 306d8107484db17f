#include "framework/gtk/webview/navigation_guard.hpp"

#include <string_view>
#include <utility>

#include "framework/gtk/glib_ref.hpp"

namespace parvane::framework::gtk {
namespace {

// Enough for a navigation and the redirects that follow it, and the sub-frames' meanwhile.
constexpr std::size_t kRememberedGestures = 16;

const char* uri_of(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri != nullptr ? uri : "";
}

}  // namespace

NavigationGuard::NavigationGuard(WebKitWebView* web_view, WindowHost& host)
    : web_view_(GObjectRef<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref(web_view)))),
      host_(host) {
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(web_view, "load-failed", G_CALLBACK(on_load_failed), this);
  // window.open reaches the shell here, not as a new-window policy decision.
  g_signal_connect(web_view, "create", G_CALLBACK(on_create), this);
}

NavigationGuard::~NavigationGuard() {
  g_signal_handlers_disconnect_by_data(web_view_.get(), this);
}

bool NavigationGuard::allows(WebKitNavigationAction* action) {
  return host_.may_enter(
      {.url = uri_of(action),
       .is_redirect = webkit_navigation_action_is_redirect(action) != FALSE,
       .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE});
}

void NavigationGuard::remember_gesture(std::string uri, bool gesture) {
  latest_judged_ = false;
  recent_gestures_.emplace_back(std::move(uri), gesture);
  if (recent_gestures_.size() > kRememberedGestures) {
    recent_gestures_.pop_front();
  }
}

void NavigationGuard::new_window_requested(WebKitNavigationAction* action) {
  const std::string uri = uri_of(action);
  const NavigationAnswer answer = host_.navigation_requested(
      {.url = uri,
       .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
       .new_window = true});
  if (answer == NavigationAnswer::load_in_this_window) {
    webkit_web_view_load_uri(web_view_.get(), uri.c_str());
  }
}

NavigationAnswer NavigationGuard::judge_latest() {
  if (recent_gestures_.empty()) {
    return NavigationAnswer::proceed;
  }
  if (!latest_judged_) {
    const auto& [uri, gesture] = recent_gestures_.back();
    latest_answer_ =
        host_.navigation_requested({.url = uri, .user_gesture = gesture, .new_window = false});
    latest_judged_ = true;
  }
  return latest_answer_;
}

void NavigationGuard::top_level_load_started(WebKitWebView* web_view) {
  const char* active = webkit_web_view_get_uri(web_view);
  // The first loads of a new web view start before it has an address of its own (the engine
  // reports none, or about:blank, which replaces nothing of the application's).
  if (shell_load_pending_ || active == nullptr || *active == '\0' ||
      std::string_view(active) == "about:blank") {
    return;
  }
  // The load that starts is the one the latest navigation decision let through: the engine's
  // active address can still be that of a load stopped before. Its answer is kept for the
  // failure that follows a stop, so that the policy hears of one navigation once: a policy that
  // hands the address to the user's browser would hand it on again.
  const NavigationAnswer answer =
      recent_gestures_.empty()
          ? host_.navigation_requested({.url = active, .user_gesture = false, .new_window = false})
          : judge_latest();
  if (answer != NavigationAnswer::proceed) {
    webkit_web_view_stop_loading(web_view);
  }
}

gboolean NavigationGuard::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self) {
  auto& guard = *static_cast<NavigationGuard*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    guard.new_window_requested(webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;  // WebKit's own handling: downloads as the context decides
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (guard.allows(action)) {
    guard.remember_gesture(uri_of(action),
                           webkit_navigation_action_is_user_gesture(action) != FALSE);
    return FALSE;
  }
  // The host has written why.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* NavigationGuard::on_create(WebKitWebView*, WebKitNavigationAction* action,
                                      gpointer self) {
  static_cast<NavigationGuard*>(self)->new_window_requested(action);
  return nullptr;  // no new web view, ever
}

gboolean NavigationGuard::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*,
                                         gpointer self) {
  auto& guard = *static_cast<NavigationGuard*>(self);
  // A load stopped here, or one the engine could not even start (an unknown scheme fails before
  // it starts), must not put the engine's error page in place of the application.
  if (guard.shell_load_pending_) {
    return FALSE;
  }
  return guard.judge_latest() != NavigationAnswer::proceed ? TRUE : FALSE;
}

void NavigationGuard::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event,
                                      gpointer self) {
  auto& guard = *static_cast<NavigationGuard*>(self);
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
    guard.top_level_load_started(web_view);
    return;
  }
  if (event != WEBKIT_LOAD_COMMITTED) {
    return;
  }
  guard.shell_load_pending_ = false;
  const char* committed = webkit_web_view_get_uri(web_view);
  guard.host_.document_committed(committed != nullptr ? committed : "");
}

}  // namespace parvane::framework::gtk
