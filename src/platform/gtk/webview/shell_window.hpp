#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/glib_ref.hpp"
#include "platform/gtk/web_view_module.hpp"
#include "platform/window_shell.hpp"

namespace parvane::platform::gtk {

// A top-level GTK window whose only child is a web view.
class ShellWindow final : public WebViewWindow {
 public:
  // Shows the window and starts loading options.url.
  ShellWindow(WindowHost& host, WebKitWebContext* context, const WindowOptions& options);
  ~ShellWindow() override;
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;

  void request_close() override;
  void present() override;
  void destroy() override;

 private:
  static gboolean on_delete_event(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);

  WindowHost& host_;
  // Script message handlers will be registered on it.
  GObjectRef<WebKitUserContentManager> content_manager_;
  // GTK owns top-level windows until they are destroyed; null from then on.
  GtkWidget* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;  // owned by window_
};

}  // namespace parvane::platform::gtk
