#include "platform/window_shell.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/os.hpp"

namespace parvane::platform {

std::optional<std::filesystem::path> App::resource_dir() const {
  Result<std::filesystem::path> executable = os::executable_path();
  if (!executable || !executable->has_parent_path()) {
    return std::nullopt;
  }
  return executable->parent_path();
}

Result<std::filesystem::path> App::app_data_dir() const {
  std::optional<std::filesystem::path> roaming = os::roaming_data_dir();
  if (!roaming) {
    return Error("unknown path");
  }
  return *roaming / definition_.identifier;
}

void App::emit_window_event(Window& window, const WindowEvent& event) {
  for (const WindowEventListener& listener : listeners_) {
    listener(window, event);
  }
}

Window* App::find_window(std::string_view label) const {
  for (Window* window : windows()) {
    if (window->label() == label) {
      return window;
    }
  }
  return nullptr;
}

void App::eval_in_page(std::string_view label, std::string script) {
  // Always through the loop, even from the main thread, so that scripts asked for from any
  // thread keep one order.
  dispatch([this, label = std::string(label), script = std::move(script)] {
    if (Window* window = find_window(label)) {
      window->eval_script(script);
    }
  });
}

void App::serve_web_content(WebContentHandlers handlers) {
  if (window_count() > 0) {
    panic("web content must be served before the first window is created");
  }
  web_content_ = std::move(handlers);
}

void App::add_window_event_listener(WindowEventListener listener) {
  listeners_.push_back(std::move(listener));
}

void App::run_exit_hooks() {
  for (const ExitHook& hook : std::exchange(exit_hooks_, {})) {
    hook(*this);
  }
}

void App::request_quit() {
  quit_requested_ = true;
  dispatch([this] {
    const std::vector<Window*> open = windows();
    if (open.empty()) {
      exit(0);
      return;
    }
    for (Window* window : open) {
      window->request_close();
    }
  });
}

std::vector<Window*> BackendApp::windows() const {
  std::vector<Window*> open;
  for (const auto& [label, window] : windows_) {
    open.push_back(window.get());
  }
  return open;
}

Result<void> BackendApp::check_label_free(const std::string& label) const {
  if (windows_.contains(label)) {
    return Error("a window with label `" + label + "` already exists");
  }
  return {};
}

Window& BackendApp::add_window(std::unique_ptr<Window> window) {
  const std::string label = window->label();
  Window& added = *windows_.emplace(label, std::move(window)).first->second;
  emit_window_event(added, {WindowEventKind::created});
  emit_window_event(added, {WindowEventKind::webview_created});
  return added;
}

void BackendApp::forget_window(Window& window) {
  // Owned here until the listeners are done with it, fatal errors included.
  auto forgotten = windows_.extract(window.label());
  if (forgotten.empty() || forgotten.mapped().get() != &window) {
    return;  // never opened: its creation failed before the list took it
  }
  if (web_content().on_webview_destroyed) {
    web_content().on_webview_destroyed(window.label());
  }
  emit_window_event(window, {WindowEventKind::destroyed});
  if (windows_.empty()) {
    exit(0);
  }
}

int BackendApp::finish_event_loop(int code, bool restarting,
                                  const std::function<Result<void>()>& relaunch) {
  // Whatever the hooks stop (the server, a lock) must be gone before a successor starts.
  try {
    run_exit_hooks();
  } catch (const PanicUnwind&) {
    code = kFatalExitCode;
  }
  if (restarting && code != kFatalExitCode) {
    // A restart that cannot start the new process still ends this one normally.
    Result<void> relaunched = relaunch();
    if (!relaunched) {
      std::fprintf(stderr, "restart failed: %s\n", relaunched.error().full_text().c_str());
    }
    return 0;
  }
  return code;
}

std::string setup_failure_message(const Error& error) {
  return "Failed to setup app: error encountered during setup hook: " + error.message();
}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

AppBuilder& AppBuilder::on_window_event(WindowEventListener listener) {
  listeners_.push_back(std::move(listener));
  return *this;
}

AppBuilder& AppBuilder::on_exit(ExitHook hook) {
  exit_hooks_.push_back(std::move(hook));
  return *this;
}

void AppBuilder::run(AppDefinition definition) && {
  const auto fail = [](const Error& error) {
    panic("error while running application: " + error.full_text());
  };
  const nlohmann::ordered_json settings = definition.plugin_settings;
  Result<std::unique_ptr<BackendApp>> app = create_backend_app({
      .definition = std::move(definition),
      .states = std::move(states_),
      .listeners = std::move(listeners_),
      .exit_hooks = std::move(exit_hooks_),
  });
  if (!app) {
    fail(app.error());
  }
  // A polite request to end (SIGTERM, a logoff) ends the application as closing it would, so
  // that whatever the listeners and exit hooks stop is stopped. A box that is up (a failed start,
  // a crash, a server that stopped) would hold the end for as long as nobody answers it: it
  // closes as if dismissed, and the way on from it is taken at once.
  os::on_termination_request([&backend = *app.value()] {
    os::close_message_boxes();
    backend.request_quit();
  });
  for (const std::unique_ptr<Plugin>& plugin : plugins_) {
    const std::string name = plugin->name();
    const nlohmann::ordered_json none;
    const auto member = settings.find(name);
    Result<void> initialized =
        plugin->initialize(*app.value(), member != settings.end() ? *member : none);
    if (!initialized) {
      fail(Error("failed to initialize plugin `" + name + "`").caused_by(initialized.error()));
    }
  }
  const int exit_code =
      app.value()->run_event_loop(setup_ ? setup_ : [](App&) -> Result<void> { return {}; });
  std::fflush(nullptr);
  // Windows, web views and plug-ins are torn down by the process's end; running their
  // destructors here would only delay it.
  std::_Exit(exit_code);
}

}  // namespace parvane::platform
