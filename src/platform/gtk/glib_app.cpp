#include "platform/gtk/glib_app.hpp"

#include <glib.h>

#include <cstdio>

#include "platform/gtk/load_web_view_module.hpp"
#include "platform/gtk/self_relaunch.hpp"
#include "platform/gtk/web_storage_pruning.hpp"
#include "platform/os.hpp"

namespace parvane::platform {

// GTK is loaded and initialised with the first window, not here: loading GTK and WebKit, connecting
// to the display and loading the theme take a good part of a second, and the setup step has a
// server to start first.
Result<std::unique_ptr<BackendApp>> create_backend_app(AppParts parts) {
  return std::unique_ptr<BackendApp>(std::make_unique<gtk::GlibApp>(std::move(parts)));
}

}  // namespace parvane::platform

namespace parvane::platform::gtk {
namespace {

// Cookies, storage and caches are the user's alone, as the data folder around them is; the
// engine would make them with the process's umask.
Result<void> make_web_storage(const std::filesystem::path& storage) {
  // The first folder that cannot be made ends the loop, with its error attached as the cause.
  // web_context() keeps this result and carries on without storage.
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

// The application's scripts for this label come first and the window's own initialization script
// last.
void AppWindow::open(WebViewModule& module, const WindowOptions& options) {
  std::vector<std::string> scripts;
  if (app_.web_content().scripts) {
    scripts = app_.web_content().scripts(label_, label_);
  }
  if (!options.initialization_script.empty()) {
    scripts.push_back(options.initialization_script);
  }
  // Set before create_window, which receives this object as its host, so that a navigation
  // reported during creation already meets the policy.
  navigation_policy_ = options.navigation_policy;
  window_ = module.create_window(options, scripts, *this);
}

NavigationAnswer AppWindow::navigation_requested(const NavigationRequest& request) noexcept {
  if (!navigation_policy_) {
    // With no policy, pages navigate freely in their own window but cannot open new ones.
    return request.new_window ? NavigationAnswer::stop : NavigationAnswer::proceed;
  }
  // A policy that fails keeps the window where it is.
  NavigationAnswer answer = NavigationAnswer::stop;
  guard_callback(app_.event_loop(), [&] { answer = navigation_policy_(request); });
  return answer;
}

BrowserCommand AppWindow::browser_input(const BrowserInput& input, double current_zoom) noexcept {
#ifdef NDEBUG
  constexpr bool kDebugBuild = false;
#else
  constexpr bool kDebugBuild = true;
#endif
  // Starts as BrowserAction::none, so if the lookup fails the page gets the key as usual.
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

// Each window has one web view, labelled like the window.
PageSender AppWindow::sender() const {
  // The empty URL and top_frame = true are defaults: script_message() replaces both with what the
  // message reports, while scheme_request() sends them as they are.
  return {.window_label = label_,
          .webview_label = label_,
          .document_url = {},
          .top_frame = true,
          .document = window_->document()};
}

void AppWindow::changed(const WindowEvent& event) noexcept {
  guard_callback(app_.event_loop(), [&] { app_.window_changed(*this, event); });
}

void AppWindow::scheme_request(WebRequest request, WebResponder responder) noexcept {
  guard_callback(app_.event_loop(), [&] {
    request.sender = sender();
    const std::string_view url = request.url;
    const auto handler = app_.web_content().schemes.find(url.substr(0, url.find(':')));
    if (handler == app_.web_content().schemes.end()) {
      std::move(responder).respond({.status = 404});
      return;
    }
    handler->second(std::move(request), std::move(responder));
  });
}

void AppWindow::script_message(ScriptMessage message) noexcept {
  guard_callback(app_.event_loop(), [&] {
    // Without a handler the message is dropped; refused() falls back to stderr instead.
    if (app_.web_content().on_message) {
      PageSender from = sender();
      from.document_url = std::move(message.document_url);
      from.top_frame = message.top_frame;
      app_.web_content().on_message({.text = std::move(message.text), .sender = std::move(from)});
    }
  });
}

void AppWindow::refused(std::string line) noexcept {
  guard_callback(app_.event_loop(), [&] {
    if (app_.web_content().on_refusal) {
      app_.web_content().on_refusal(std::move(line));
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  });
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

int GlibApp::run_event_loop(const SetupStep& setup) {
  // Ahead of everything else the loop has to do: nothing may see the application before its
  // setup step has run.
  loop_.post(G_PRIORITY_HIGH, [this, &setup] {
    Result<void> done = setup(*this);
    if (!done) {
      panic(setup_failure_message(done.error()));
    }
  });
  const int code = loop_.run();
  // Held while the hooks run too: a restart() that chose the loop's end is seen here.
  const std::lock_guard lock(restart_mutex_);
  return finish_event_loop(code, restart_requested_, relaunch_self);
}

Result<void> GlibApp::window_system() {
  if (!window_system_) {
    Result<WebViewModule*> module = load_web_view_module();
    if (!module) {
      window_system_ = module.error();
    } else {
      // GDK names the windows' WM_CLASS after the program: the application's package name, as
      // its .desktop entry's StartupWMClass says, so that desktops tell two applications apart.
      g_set_prgname(definition().package.crate_name.c_str());
      window_system_ = module.value()->start_window_system(definition().window_icons);
      module_ = module.value();
    }
  }
  return *window_system_;
}

// Does the shared part of create_window() ahead of time. What succeeds here is remembered, so the
// first window does not repeat it.
void GlibApp::prepare_windows() {
  if (window_system()) {
    // Its failure is create_window's to report.
    if (web_context()) {
      module_->prepare_web_view();
    }
  }
}

// The order matters: web_context() uses module_, which window_system() sets. The label is checked
// in between, so a duplicate label on the first window fails before any storage folder is made.
Result<Window*> GlibApp::create_window(const WindowOptions& options) {
  if (Result<void> ready = window_system(); !ready) {
    return ready.error();
  }
  if (Result<void> free = check_label_free(options.label); !free) {
    return free.error();
  }
  if (Result<void> context = web_context(); !context) {
    return context.error();
  }
  auto window = std::make_unique<AppWindow>(*this, options.label);
  window->open(*module_, options);
  return &add_window(std::move(window));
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

// Has no effect on the code once an earlier exit() or restart() has chosen it.
void GlibApp::exit(int code) {
  loop_.stop(code);
}

// Only the request that chooses the loop's end counts: after exit(3), a restart() leaves the flag
// false and the code stays 3. Without the lock around both steps, the loop could end between
// stop() and the flag, and run_event_loop() would finish with code 0 and no relaunch.
void GlibApp::restart() {
  const std::lock_guard lock(restart_mutex_);
  if (loop_.stop(0)) {
    restart_requested_ = true;
  }
}

// Runs at a lower priority than the setup step, so a task dispatched before the loop starts still
// waits its turn behind it.
void GlibApp::dispatch(std::function<void()> task) {
  loop_.post(G_PRIORITY_DEFAULT, std::move(task));
}

void GlibApp::window_close_requested(AppWindow& window) {
  emit_window_event(window, {WindowEventKind::close_requested});
}

std::vector<Monitor> GlibApp::monitors() const {
  // Until the module is loaded there is nothing to ask, so the monitor and cursor queries answer
  // with an empty list or no value.
  return module_ != nullptr ? module_->monitors() : std::vector<Monitor>{};
}

std::optional<Monitor> GlibApp::primary_monitor() const {
  return module_ != nullptr ? module_->primary_monitor() : std::nullopt;
}

std::optional<PhysicalPosition> GlibApp::cursor_position() const {
  return module_ != nullptr ? module_->cursor_position() : std::nullopt;
}

void GlibApp::window_changed(AppWindow& window, const WindowEvent& event) {
  emit_window_event(window, event);
}

void GlibApp::window_destroyed(AppWindow& window) {
  forget_window(window);
}

// A missing data folder path is returned as an error and leaves web_context_started_ false, so the
// next call tries again. Once started, the context is never set up a second time.
Result<void> GlibApp::web_context() {
  if (!web_context_started_) {
    Result<std::filesystem::path> app_data = app_data_dir();
    if (!app_data) {
      return app_data.error();
    }
    std::vector<std::string> schemes;
    // The module gets the scheme names only; the handlers stay here and are found again by name in
    // scheme_request().
    for (const auto& [scheme, handler] : web_content().schemes) {
      schemes.push_back(scheme);
    }
    const std::filesystem::path storage = app_data.value() / kWebViewFolder;
    // Failing to make the folders does not stop the window: the module gets an empty path instead,
    // and the reason stays in web_storage_ for web_storage_status().
    web_storage_ = make_web_storage(storage);
    module_->start_web_context(web_storage_ ? storage : std::filesystem::path(), schemes,
                               web_content().max_message_bytes, web_content().early_refusals);
    web_context_started_ = true;
  }
  return {};
}

}  // namespace parvane::platform::gtk
