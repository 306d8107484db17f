#include "framework/gtk/glib_app.hpp"

#include <glib.h>

#include "framework/gtk/load_web_view_module.hpp"
#include "framework/gtk/web_storage_pruning.hpp"
#include "platform/os.hpp"

namespace parvane::framework {

// GTK is loaded and initialised with the first window, not here: loading GTK and WebKit, connecting
// to the display and loading the theme take a good part of a second, and the setup step has a
// server to start first.
Result<std::unique_ptr<BackendApp>> create_backend_app(AppParts parts) {
  return std::unique_ptr<BackendApp>(std::make_unique<gtk::GlibApp>(std::move(parts)));
}

}  // namespace parvane::framework

namespace parvane::framework::gtk {
namespace {

// Cookies, storage and caches are the user's alone, as the data folder around them is; the
// engine would make them with the process's umask.
Result<void> make_web_storage(const std::filesystem::path& storage) {
  for (const char* part : {"data", "cache"}) {
    if (Result<void> made = os::create_dir_all(storage / part, os::Privacy::owner_only); !made) {
      return Error("pages keep nothing beyond this start: the web view's storage cannot be made")
          .caused_by(made.error());
    }
  }
  return {};
}

}  // namespace

AppWindow::AppWindow(GlibApp& app, std::string label) : app_(app), label_(std::move(label)) {}

void AppWindow::open(WebViewModule& module, const WindowOptions& options) {
  // Each window has one web view, labelled like the window. WebKitGTK registers the custom
  // schemes itself.
  host_.emplace(app_.web_content(), WebViewHostSetup{.window_label = label_,
                                                     .webview_label = label_,
                                                     .navigation_policy = options.navigation_policy,
                                                     .custom_schemes_as_localhost_hosts = false});
  const std::vector<std::string> scripts =
      host_->document_start_scripts(options.initialization_script);
  // The window loads options.url next.
  host_->shell_navigates();
  window_ = module.create_window(options, scripts, *this);
}

bool AppWindow::may_enter(const NavigationStart& start) noexcept {
  // A check that fails keeps the page out.
  bool allowed = false;
  guard_callback(app_.event_loop(), [&] { allowed = host_->may_enter(start); });
  return allowed;
}

NavigationAnswer AppWindow::navigation_requested(const NavigationRequest& request) noexcept {
  // A policy that fails keeps the window where it is.
  NavigationAnswer answer = NavigationAnswer::stop;
  guard_callback(app_.event_loop(), [&] {
    answer = request.new_window ? host_->new_window_requested(
                                      {.url = request.url, .user_gesture = request.user_gesture})
                                : host_->top_level_navigation(request);
  });
  return answer;
}

void AppWindow::document_committed(std::string url) noexcept {
  guard_callback(app_.event_loop(), [&] { host_->document_committed(url); });
}

DownloadAnswer AppWindow::download_starting(const DownloadStart& download) noexcept {
  DownloadAnswer answer = DownloadAnswer::cancel;
  guard_callback(app_.event_loop(), [&] { answer = host_->download_starting(download); });
  return answer;
}

BrowserCommand AppWindow::browser_input(const BrowserInput& input, double current_zoom) noexcept {
#ifdef NDEBUG
  constexpr bool kDebugBuild = false;
#else
  constexpr bool kDebugBuild = true;
#endif
  BrowserCommand command;
  guard_callback(app_.event_loop(), [&] {
    command = browser_command(input, current_zoom,
                              inspector_allowed(kDebugBuild, os::env_var(kInspectorVariable)));
  });
  return command;
}

App& AppWindow::app() {
  return app_;
}

void AppWindow::request_close() {
  host_->window_closing();
  window_->request_close();
}

void AppWindow::present() {
  window_->present();
}

void AppWindow::destroy() {
  window_->destroy();
}

WindowStatus AppWindow::status() const {
  return window_->status();
}

std::string AppWindow::url() const {
  return window_->url();
}

void AppWindow::eval_script(const std::string& script) {
  window_->eval_script(script);
}

void AppWindow::toggle_maximize() {
  window_->toggle_maximize();
}

void AppWindow::toggle_devtools() {
  window_->toggle_devtools();
}

void AppWindow::changed(const WindowEvent& event) noexcept {
  guard_callback(app_.event_loop(), [&] { app_.window_changed(*this, event); });
}

void AppWindow::scheme_request(WebRequest request, WebResponder responder) noexcept {
  guard_callback(app_.event_loop(),
                 [&] { host_->scheme_request(std::move(request), std::move(responder)); });
}

void AppWindow::script_message(PostedMessage message) noexcept {
  guard_callback(app_.event_loop(), [&] { (void)host_->message_posted(std::move(message)); });
}

void AppWindow::close_requested() noexcept {
  guard_callback(app_.event_loop(), [&] { app_.window_close_requested(*this); });
}

void AppWindow::destroyed() noexcept {
  GlibApp& app = app_;
  // `this` is gone once the application has forgotten it.
  guard_callback(app.event_loop(), [&] { app.window_destroyed(*this); });
}

GlibApp::GlibApp(AppParts parts) : BackendApp(std::move(parts)) {}

Result<void> GlibApp::window_system() {
  if (!window_system_) {
    Result<WebViewModule*> module = load_web_view_module();
    if (!module) {
      window_system_ = module.error();
    } else {
      // GDK names the windows' WM_CLASS after the program: the application's package name, as
      // its .desktop entry's StartupWMClass says, so that desktops tell two applications apart.
      if (!program_name().empty()) {
        g_set_prgname(program_name().c_str());
      }
      window_system_ = module.value()->start_window_system(window_icons());
      module_ = module.value();
    }
  }
  return *window_system_;
}

void GlibApp::prepare_windows() {
  if (window_system()) {
    // Its failure is create_window's to report.
    if (web_context()) {
      module_->prepare_web_view();
    }
  }
}

Result<std::unique_ptr<Window>> GlibApp::open_window(const WindowOptions& options) {
  PARVANE_TRY(web_context());
  auto window = std::make_unique<AppWindow>(*this, options.label);
  window->open(*module_, options);
  return std::unique_ptr<Window>(std::move(window));
}

Result<void> GlibApp::web_storage_status() const {
  return web_storage_;
}

Result<void> GlibApp::keep_web_storage_of(const std::vector<std::string>& origins) {
  Result<std::filesystem::path> app_data = app_data_dir();
  if (!app_data) {
    return app_data.error();
  }
  return prune_web_storage(app_data.value() / kWebViewDataFolder, origins);
}

std::vector<Monitor> GlibApp::monitors() const {
  return module_ != nullptr ? module_->monitors() : std::vector<Monitor>{};
}

std::optional<Monitor> GlibApp::primary_monitor() const {
  return module_ != nullptr ? module_->primary_monitor() : std::nullopt;
}

std::optional<PhysicalPosition> GlibApp::cursor_position() const {
  return module_ != nullptr ? module_->cursor_position() : std::nullopt;
}

Result<void> GlibApp::web_context() {
  if (!web_context_started_) {
    Result<std::filesystem::path> app_data = app_data_dir();
    if (!app_data) {
      return app_data.error();
    }
    std::vector<std::string> schemes;
    for (const auto& [scheme, handler] : web_content().schemes) {
      schemes.push_back(scheme);
    }
    const std::filesystem::path storage = app_data.value() / kWebViewFolder;
    web_storage_ = make_web_storage(storage);
    module_->start_web_context(web_storage_ ? storage : std::filesystem::path(), schemes,
                               web_content().max_message_bytes, web_content().early_refusals);
    web_context_started_ = true;
  }
  return {};
}

}  // namespace parvane::framework::gtk
