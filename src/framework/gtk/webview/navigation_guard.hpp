#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "framework/gtk/glib_ref.hpp"
#include "framework/gtk/web_view_module.hpp"

namespace parvane::framework::gtk {

// Keeps pages of other origins out of the shell's own schemes. The application origin is what
// the permission set trusts, so a page must not be able to become it: a top-level navigation
// into one of the shell's schemes goes ahead only when the shell itself started it or when the
// document that is leaving is of that scheme already, and a redirect into them never does (a
// server's answer is not the shell's choice). Also counts the documents the web view commits.
//
// Every other move of the top-level document, and every new window a page asks for, is put to
// the window's host as plain values (the address, whether the user asked for it, whether a new
// window was wanted) and its answer carried out: no new window is ever made, and a top-level load
// the host stops never replaces the document. The engine tells the top-level frame's loads apart
// from sub-frames' only once they start, so they are judged then, as the latest navigation the
// engine asked about (with its user-gesture flag).
class NavigationGuard {
 public:
  NavigationGuard(WebKitWebView* web_view, std::vector<std::string> protected_schemes,
                  WindowHost& host);
  ~NavigationGuard();
  NavigationGuard(const NavigationGuard&) = delete;
  NavigationGuard& operator=(const NavigationGuard&) = delete;

  // Call right before the shell loads an address of its own choosing.
  void allow_next_navigation() {
    shell_navigation_pending_ = true;
    shell_load_pending_ = true;
  }
  std::uint64_t document() const { return document_; }

 private:
  static gboolean on_decide_policy(WebKitWebView* web_view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer self);
  static GtkWidget* on_create(WebKitWebView* web_view, WebKitNavigationAction* action,
                              gpointer self);
  static gboolean on_load_failed(WebKitWebView* web_view, WebKitLoadEvent event, gchar* uri,
                                 GError* error, gpointer self);
  bool allows(WebKitNavigationAction* action);
  bool is_protected(const std::string& scheme) const;
  void remember_gesture(std::string uri, bool gesture);
  void new_window_requested(WebKitNavigationAction* action);
  void top_level_load_started(WebKitWebView* web_view);
  // Puts the latest navigation to the host, once; its answer.
  NavigationAnswer judge_latest();

  // Held, so that the signals can be disconnected after GTK has destroyed the widget.
  GObjectRef<WebKitWebView> web_view_;
  std::vector<std::string> protected_schemes_;
  WindowHost& host_;
  // The latest navigations' addresses with their user-gesture flags, for the loads they start.
  std::deque<std::pair<std::string, bool>> recent_gestures_;
  // Whether the latest of them has been put to the host, and its answer.
  bool latest_judged_ = false;
  NavigationAnswer latest_answer_ = NavigationAnswer::proceed;
  bool shell_navigation_pending_ = false;
  // The load the shell started is its own choice until it commits (the engine reports the
  // address of a new web view as about:blank while it starts).
  bool shell_load_pending_ = false;
  std::string committed_scheme_;
  std::uint64_t document_ = 0;
};

}  // namespace parvane::framework::gtk
