#include "platform/gtk/gtk_app.hpp"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/gtk/default_window_icon.hpp"
#include "platform/gtk/self_relaunch.hpp"
#include "platform/gtk/web_context.hpp"

namespace parvane::platform {

// GTK is initialised with the first window, not here: connecting to the display and loading the
// theme takes a good part of a second, and the setup step has a server to start first.
Result<std::unique_ptr<BackendApp>> create_backend_app(AppDefinition definition,
                                                       StateRegistry states,
                                                       std::vector<WindowEventListener> listeners) {
  return std::unique_ptr<BackendApp>(std::make_unique<gtk::GtkApp>(
      std::move(definition), std::move(states), std::move(listeners)));
}

}  // namespace parvane::platform

namespace parvane::platform::gtk {

GtkApp::GtkApp(AppDefinition definition, StateRegistry states,
               std::vector<WindowEventListener> listeners)
    : BackendApp(std::move(definition), std::move(states), std::move(listeners)) {}

int GtkApp::run_event_loop(const SetupStep& setup) {
  // Ahead of everything else the loop has to do: nothing may see the application before its
  // setup step has run.
  loop_.post(G_PRIORITY_HIGH, [this, &setup] {
    Result<void> done = setup(*this);
    if (!done) {
      panic(setup_failure_message(done.error()));
    }
  });
  const int code = loop_.run();
  const std::lock_guard lock(restart_mutex_);
  if (restart_requested_ && code != kFatalExitCode) {
    // A restart that cannot start the new process still ends this one normally.
    Result<void> relaunched = relaunch_self();
    if (!relaunched) {
      std::fprintf(stderr, "restart failed: %s\n", relaunched.error().full_text().c_str());
    }
    return 0;
  }
  return code;
}

Result<void> GtkApp::window_system() {
  if (!window_system_) {
    if (!gtk_init_check(nullptr, nullptr)) {
      window_system_ = Error("failed to initialize GTK: cannot open display");
    } else {
      window_system_ = set_default_window_icon(definition().default_window_icon);
    }
  }
  return *window_system_;
}

void GtkApp::prepare_windows() {
  if (window_system()) {
    // The web context starts WebKit's network process; its failure is create_window's to report.
    (void)web_context();
  }
}

Result<Window*> GtkApp::create_window(const WindowOptions& options) {
  if (Result<void> ready = window_system(); !ready) {
    return ready.error();
  }
  if (windows_.contains(options.label)) {
    return Error("a window with label `" + options.label + "` already exists");
  }
  Result<WebKitWebContext*> context = web_context();
  if (!context) {
    return context.error();
  }
  auto window = std::make_unique<ShellWindow>(*this, context.value(), options);
  Window* created = window.get();
  windows_.emplace(options.label, std::move(window));
  return created;
}

void GtkApp::exit(int code) {
  loop_.stop(code);
}

void GtkApp::restart() {
  const std::lock_guard lock(restart_mutex_);
  if (loop_.stop(0)) {
    restart_requested_ = true;
  }
}

void GtkApp::dispatch(std::function<void()> task) {
  loop_.post(G_PRIORITY_DEFAULT, std::move(task));
}

void GtkApp::window_close_requested(ShellWindow& window) {
  emit_window_event(window, {WindowEventKind::close_requested});
}

void GtkApp::window_destroyed(ShellWindow& window) {
  // Owned here until the listeners are done with it, fatal errors included.
  auto forgotten = windows_.extract(window.label());
  emit_window_event(window, {WindowEventKind::destroyed});
  if (windows_.empty()) {
    loop_.stop(0);
  }
}

Result<WebKitWebContext*> GtkApp::web_context() {
  if (!web_context_) {
    Result<std::filesystem::path> app_data = app_data_dir();
    if (!app_data) {
      return app_data.error();
    }
    web_context_ = create_web_context(app_data.value());
  }
  return web_context_.get();
}

}  // namespace parvane::platform::gtk
