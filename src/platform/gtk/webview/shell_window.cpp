#include "platform/gtk/webview/shell_window.hpp"

namespace parvane::platform::gtk {
namespace {

GObjectRef<WebKitUserContentManager> content_manager_with(
    const std::string& initialization_script) {
  auto manager = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  if (!initialization_script.empty()) {
    const auto script = GRef<WebKitUserScript, webkit_user_script_unref>::adopt(
        webkit_user_script_new(initialization_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager.get(), script.get());
  }
  return manager;
}

}  // namespace

ShellWindow::ShellWindow(WindowHost& host, WebKitWebContext* context, const WindowOptions& options)
    : host_(host), content_manager_(content_manager_with(options.initialization_script)) {
  // Both must be set at construction: a web view cannot change its context or content manager.
  web_view_ =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", content_manager_.get(), nullptr));
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
  // The web view is the only child, so the default size is the client area's size.
  gtk_window_set_default_size(GTK_WINDOW(window_), options.inner_width, options.inner_height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  webkit_web_view_load_uri(web_view_, options.url.c_str());
  gtk_widget_show_all(window_);
}

ShellWindow::~ShellWindow() {
  if (window_ != nullptr) {
    // Torn down with the application rather than closed: nobody is left to hear its events.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

void ShellWindow::request_close() {
  if (window_ != nullptr) {
    gtk_window_close(GTK_WINDOW(window_));
  }
}

void ShellWindow::present() {
  if (window_ != nullptr) {
    gtk_window_present(GTK_WINDOW(window_));
  }
}

void ShellWindow::destroy() {
  if (window_ != nullptr) {
    gtk_widget_destroy(window_);
    // The caller may block the loop next (a dialog): the window must leave the screen now, not
    // at the loop's next flush.
    gdk_display_flush(gdk_display_get_default());
  }
}

gboolean ShellWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<ShellWindow*>(self)->host_.close_requested();
  // The request goes ahead as it came: listeners are told, never asked.
  return FALSE;
}

void ShellWindow::on_destroy(GtkWidget*, gpointer self) {
  auto& window = *static_cast<ShellWindow*>(self);
  window.window_ = nullptr;
  window.web_view_ = nullptr;
  // `window` may be gone once the host has heard of it.
  window.host_.destroyed();
}

}  // namespace parvane::platform::gtk
