#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/glib_ref.hpp"
#include "platform/window_shell.hpp"

namespace parvane::platform::gtk {

class GtkApp;

// A top-level GTK window whose only child is a web view.
class ShellWindow final : public Window {
 public:
  // Shows the window and starts loading options.url.
  ShellWindow(GtkApp& app, WebKitWebContext* context, const WindowOptions& options);
  ~ShellWindow() override;
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;

  const std::string& label() const override { return label_; }
  App& app() override;
  void request_close() override;

 private:
  static gboolean on_delete_event(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);

  GtkApp& app_;
  std::string label_;
  // Script message handlers will be registered on it.
  GObjectRef<WebKitUserContentManager> content_manager_;
  // GTK owns top-level windows until they are destroyed; null from then on.
  GtkWidget* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;  // owned by window_
};

}  // namespace parvane::platform::gtk
