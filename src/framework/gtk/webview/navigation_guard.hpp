#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>
#include <utility>

#include "framework/gtk/glib_ref.hpp"
#include "framework/gtk/web_view_module.hpp"

namespace parvane::framework::gtk {

// Puts a web view's navigations to its window's host and carries out the answers. Every
// navigation the engine asks about goes first to the host's check of the shell's own schemes
// (WebViewHost::may_enter), with its redirect and user-gesture flags; one it refuses is ignored.
// Every other move of the top-level document, and every new window a page asks for, goes to the
// host's policy: no new window is ever made, and a top-level load the host stops never replaces
// the document. The engine tells the top-level frame's loads apart from sub-frames' only once
// they start, so they are judged then, as the latest navigation the engine asked about (with its
// user-gesture flag). Each committed document is reported to the host.
class NavigationGuard {
 public:
  NavigationGuard(WebKitWebView* web_view, WindowHost& host);
  ~NavigationGuard();
  NavigationGuard(const NavigationGuard&) = delete;
  NavigationGuard& operator=(const NavigationGuard&) = delete;

  // Call right before the shell loads an address of its own choosing (which the host has been
  // told of).
  void shell_load_next() { shell_load_pending_ = true; }

 private:
  static gboolean on_decide_policy(WebKitWebView* web_view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer self);
  static GtkWidget* on_create(WebKitWebView* web_view, WebKitNavigationAction* action,
                              gpointer self);
  static gboolean on_load_failed(WebKitWebView* web_view, WebKitLoadEvent event, gchar* uri,
                                 GError* error, gpointer self);
  bool allows(WebKitNavigationAction* action);
  void remember_gesture(std::string uri, bool gesture);
  void new_window_requested(WebKitNavigationAction* action);
  void top_level_load_started(WebKitWebView* web_view);
  // Puts the latest navigation to the host, once; its answer.
  NavigationAnswer judge_latest();

  // Held, so that the signals can be disconnected after GTK has destroyed the widget.
  GObjectRef<WebKitWebView> web_view_;
  WindowHost& host_;
  // The latest navigations' addresses with their user-gesture flags, for the loads they start.
  std::deque<std::pair<std::string, bool>> recent_gestures_;
  // Whether the latest of them has been put to the host, and its answer.
  bool latest_judged_ = false;
  NavigationAnswer latest_answer_ = NavigationAnswer::proceed;
  // The load the shell started is its own choice until it commits (the engine reports the
  // address of a new web view as about:blank while it starts).
  bool shell_load_pending_ = false;
};

}  // namespace parvane::framework::gtk
