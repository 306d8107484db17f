#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/glib_ref.hpp"

namespace parvane::platform::gtk {

// Keeps pages of other origins out of the shell's own schemes. The application origin is what
// the permission set trusts, so a page must not be able to become it: a top-level navigation
// into one of the shell's schemes goes ahead only when the shell itself started it or when the
// document that is leaving is of that scheme already, and a redirect into them never does (a
// server's answer is not the shell's choice). Also counts the documents the web view commits.
class NavigationGuard {
 public:
  // Each refusal is told to `report_refusal` as a line for the error output.
  NavigationGuard(WebKitWebView* web_view, std::vector<std::string> protected_schemes,
                  std::function<void(std::string line)> report_refusal);
  ~NavigationGuard();
  NavigationGuard(const NavigationGuard&) = delete;
  NavigationGuard& operator=(const NavigationGuard&) = delete;

  // Call right before the shell loads an address of its own choosing.
  void allow_next_navigation() { shell_navigation_pending_ = true; }
  std::uint64_t document() const { return document_; }

 private:
  static gboolean on_decide_policy(WebKitWebView* web_view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer self);
  bool allows(WebKitNavigationAction* action);
  bool is_protected(const std::string& scheme) const;

  // Held, so that the signals can be disconnected after GTK has destroyed the widget.
  GObjectRef<WebKitWebView> web_view_;
  std::vector<std::string> protected_schemes_;
  std::function<void(std::string line)> report_refusal_;
  bool shell_navigation_pending_ = false;
  std::string committed_scheme_;
  std::uint64_t document_ = 0;
};

}  // namespace parvane::platform::gtk
