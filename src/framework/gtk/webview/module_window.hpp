#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/gtk/glib_ref.hpp"
#include "framework/gtk/web_view_module.hpp"
#include "framework/gtk/webview/close_consent.hpp"
#include "framework/gtk/webview/navigation_guard.hpp"
#include "framework/gtk/webview/spare_web_view.hpp"

namespace parvane::framework::gtk {

// A top-level GTK window whose only child is a web view.
class ModuleWindow final : public WebViewWindow {
 public:
  // Shows the window and starts loading options.url; the top-level frame runs `scripts` at the
  // start of every document.
  // Its navigations are put to `host` (see NavigationGuard).
  ModuleWindow(WindowHost& host, SpareWebView web_view, const WindowOptions& options,
               const std::vector<std::string>& scripts);
  ~ModuleWindow() override;
  ModuleWindow(const ModuleWindow&) = delete;
  ModuleWindow& operator=(const ModuleWindow&) = delete;

  // The shell window that shows `web_view`, or null.
  static ModuleWindow* of(WebKitWebView* web_view);

  void request_close() override;
  void present() override;
  void destroy() override;
  WindowStatus status() const override;
  std::string url() const override;
  void eval_script(const std::string& script) override;
  void toggle_maximize() override;
  void toggle_devtools() override;

  void scheme_request(WebRequest request, WebResponder responder);

 private:
  static gboolean on_delete_event(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_focus_out(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_theme_setting(GObject* settings, GParamSpec* property, gpointer self);
  static gboolean on_user_message(WebKitWebView* web_view, WebKitUserMessage* message,
                                  gpointer self);
  void forget_settings();

  WindowHost& host_;
  GObjectRef<WebKitUserContentManager> content_manager_;
  NavigationGuard navigation_;
  // GTK owns top-level windows until they are destroyed; null from then on.
  GtkWidget* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;  // owned by window_ once it is in it
  // While window_ lives.
  std::unique_ptr<CloseConsent> close_consent_;
  GtkSettings* settings_ = nullptr;  // GTK's, watched for theme changes while window_ lives
  PhysicalSize last_size_{-1, -1};
  PhysicalPosition last_position_{-1, -1};
  std::string last_theme_;
  bool inspector_open_ = false;
};

}  // namespace parvane::framework::gtk
