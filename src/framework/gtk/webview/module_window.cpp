#include "framework/gtk/webview/module_window.hpp"

#include <cstring>
#include <memory>

#include "framework/gtk/webview/browser_basics.hpp"
#include "framework/gtk/webview/download_consent.hpp"
#include "framework/gtk/webview/drop_target.hpp"
#include "framework/gtk/webview/message_channel.hpp"
#include "framework/gtk/webview/scale_watch.hpp"
#include "framework/gtk/webview/window_status.hpp"

namespace parvane::framework::gtk {
namespace {

// Where a web view keeps a pointer to its shell window.
constexpr const char* kModuleWindowKey = "parvane-shell-window";

void add_top_frame_script(WebKitUserContentManager* manager, const std::string& source) {
  const auto script = GRef<WebKitUserScript, webkit_user_script_unref>::adopt(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

// Scripts added now apply from the next document on: the window's first load comes after. The
// message channel needs no script here: the web-process extension gives it to every document.
GObjectRef<WebKitUserContentManager> with_scripts(GObjectRef<WebKitUserContentManager> manager,
                                                  const std::vector<std::string>& scripts) {
  for (const std::string& script : scripts) {
    add_top_frame_script(manager.get(), script);
  }
  return manager;
}

}  // namespace

ModuleWindow::ModuleWindow(WindowHost& host, SpareWebView web_view, const WindowOptions& options,
                           const std::vector<std::string>& scripts)
    : host_(host),
      content_manager_(with_scripts(std::move(web_view.content_manager), scripts)),
      navigation_(web_view.web_view.get(), host) {
  web_view_ = web_view.web_view.get();
  g_signal_connect(web_view_, "user-message-received", G_CALLBACK(on_user_message), this);
  g_object_set_data(G_OBJECT(web_view_), kModuleWindowKey, this);
  answer_downloads_through(web_view_, &host_);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
  // The web view is the only child, so the default size is the client area's size.
  gtk_window_set_default_size(GTK_WINDOW(window_), options.inner_width, options.inner_height);
  if (options.position) {
    gtk_window_move(GTK_WINDOW(window_), options.position->x, options.position->y);
  }
  if (options.maximized) {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
  webkit_web_view_set_zoom_level(web_view_, options.zoom_level);
  // The window holds the web view from here on; our reference goes when `web_view` does.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  close_consent_ = std::make_unique<CloseConsent>(window_, web_view_);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  accept_file_drops(GTK_WIDGET(web_view_), host_);
  offer_browser_basics(window_, web_view_, host_, [this] { toggle_devtools(); });
  watch_scale_factor(window_, GTK_WIDGET(web_view_), host_);
  settings_ = gtk_settings_get_default();
  last_theme_ = current_theme();
  g_signal_connect(settings_, "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(on_theme_setting), this);
  g_signal_connect(settings_, "notify::gtk-theme-name", G_CALLBACK(on_theme_setting), this);
  navigation_.shell_load_next();
  webkit_web_view_load_uri(web_view_, options.url.c_str());
  gtk_widget_show_all(window_);
}

ModuleWindow::~ModuleWindow() {
  forget_settings();
  if (window_ != nullptr) {
    // Torn down with the application rather than closed: nobody is left to hear its events.
    g_object_set_data(G_OBJECT(web_view_), kModuleWindowKey, nullptr);
    answer_downloads_through(web_view_, nullptr);
    g_signal_handlers_disconnect_by_data(web_view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    close_consent_.reset();
    gtk_widget_destroy(window_);
  }
}

ModuleWindow* ModuleWindow::of(WebKitWebView* web_view) {
  if (web_view == nullptr) {
    return nullptr;
  }
  return static_cast<ModuleWindow*>(g_object_get_data(G_OBJECT(web_view), kModuleWindowKey));
}

void ModuleWindow::request_close() {
  if (window_ != nullptr) {
    // The shell's own reasons to close (a termination signal, the server's end, an installer
    // taking over) do not wait for the page, and end the save dialogs that would hold the close.
    end_save_dialogs(web_view_);
    close_consent_->close_without_asking();
    gtk_window_close(GTK_WINDOW(window_));
  }
}

void ModuleWindow::present() {
  if (window_ != nullptr) {
    gtk_window_present(GTK_WINDOW(window_));
  }
}

void ModuleWindow::destroy() {
  if (window_ != nullptr) {
    gtk_widget_destroy(window_);
    // The caller may block the loop next (a dialog): the window must leave the screen now, not
    // at the loop's next flush.
    gdk_display_flush(gdk_display_get_default());
  }
}

WindowStatus ModuleWindow::status() const {
  if (window_ == nullptr) {
    return {};
  }
  return window_status(window_, GTK_WIDGET(web_view_));
}

std::string ModuleWindow::url() const {
  const char* uri = web_view_ != nullptr ? webkit_web_view_get_uri(web_view_) : nullptr;
  return uri != nullptr ? uri : "";
}

void ModuleWindow::eval_script(const std::string& script) {
  if (web_view_ != nullptr) {
    webkit_web_view_evaluate_javascript(web_view_, script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

void ModuleWindow::toggle_maximize() {
  if (window_ == nullptr) {
    return;
  }
  if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
    gtk_window_unmaximize(GTK_WINDOW(window_));
  } else {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
}

void ModuleWindow::toggle_devtools() {
  if (web_view_ == nullptr) {
    return;
  }
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(web_view_);
  if (inspector_open_) {
    webkit_web_inspector_close(inspector);
    inspector_open_ = false;
    return;
  }
  // Off until asked for: the inspector's context menu entry stays hidden otherwise.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(web_view_), TRUE);
  g_signal_handlers_disconnect_by_data(inspector, this);
  g_signal_connect(inspector, "closed", G_CALLBACK(+[](WebKitWebInspector*, gpointer self) {
                     static_cast<ModuleWindow*>(self)->inspector_open_ = false;
                   }),
                   this);
  webkit_web_inspector_show(inspector);
  inspector_open_ = true;
}

void ModuleWindow::scheme_request(WebRequest request, WebResponder responder) {
  host_.scheme_request(std::move(request), std::move(responder));
}

void ModuleWindow::forget_settings() {
  if (settings_ != nullptr) {
    g_signal_handlers_disconnect_by_data(settings_, this);
    settings_ = nullptr;
  }
}

gboolean ModuleWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  auto& window = *static_cast<ModuleWindow*>(self);
  // A page with unsaved work may keep the window: until it agrees, nothing of the close happens.
  if (!window.close_consent_->close_goes_ahead()) {
    return TRUE;
  }
  window.host_.close_requested();
  // Once the page has agreed the request goes ahead: listeners are told, never asked.
  return FALSE;
}

void ModuleWindow::on_destroy(GtkWidget*, gpointer self) {
  auto& window = *static_cast<ModuleWindow*>(self);
  g_object_set_data(G_OBJECT(window.web_view_), kModuleWindowKey, nullptr);
  answer_downloads_through(window.web_view_, nullptr);
  g_signal_handlers_disconnect_by_data(window.web_view_, &window);
  window.close_consent_.reset();
  window.forget_settings();
  window.window_ = nullptr;
  window.web_view_ = nullptr;
  // `window` may be gone once the host has heard of it.
  window.host_.destroyed();
}

gboolean ModuleWindow::on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self) {
  auto& window = *static_cast<ModuleWindow*>(self);
  const int scale = gtk_widget_get_scale_factor(widget);
  const PhysicalSize size{event->width * scale, event->height * scale};
  const PhysicalPosition position{event->x * scale, event->y * scale};
  if (size.width != window.last_size_.width || size.height != window.last_size_.height) {
    window.last_size_ = size;
    window.host_.changed({.kind = WindowEventKind::resized, .size = size});
  }
  if (position.x != window.last_position_.x || position.y != window.last_position_.y) {
    window.last_position_ = position;
    window.host_.changed({.kind = WindowEventKind::moved, .position = position});
  }
  return FALSE;
}

gboolean ModuleWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<ModuleWindow*>(self)->host_.changed({.kind = WindowEventKind::focused});
  return FALSE;
}

gboolean ModuleWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<ModuleWindow*>(self)->host_.changed({.kind = WindowEventKind::blurred});
  return FALSE;
}

void ModuleWindow::on_theme_setting(GObject*, GParamSpec*, gpointer self) {
  auto& window = *static_cast<ModuleWindow*>(self);
  std::string theme = current_theme();
  if (theme != window.last_theme_) {
    window.last_theme_ = theme;
    window.host_.changed({.kind = WindowEventKind::theme_changed, .theme = std::move(theme)});
  }
}

gboolean ModuleWindow::on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  if (std::strcmp(webkit_user_message_get_name(message), kChannelMessageName) != 0) {
    return FALSE;
  }
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(aysb)"))) {
    return TRUE;
  }
  // The text stays in the engine's message, which can be tens of megabytes: it is read, and
  // mostly refused, where it lies.
  const std::shared_ptr<GVariant> text(g_variant_get_child_value(parameters, 0), g_variant_unref);
  const char* document_url = nullptr;
  gboolean top_frame = FALSE;
  g_variant_get_child(parameters, 1, "&s", &document_url);
  g_variant_get_child(parameters, 2, "b", &top_frame);
  gsize size = 0;
  const void* bytes = g_variant_get_fixed_array(text.get(), &size, 1);
  auto& window = *static_cast<ModuleWindow*>(self);
  window.host_.script_message({.text = SharedText(text, {static_cast<const char*>(bytes), size}),
                               .document_url = document_url,
                               .top_frame = top_frame != FALSE});
  return TRUE;
}

}  // namespace parvane::framework::gtk
