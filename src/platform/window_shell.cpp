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

void AppBuilder::run(AppDefinition definition) && {
  const auto fail = [](const Error& error) {
    panic("error while running application: " + error.full_text());
  };
  const nlohmann::ordered_json settings = definition.plugin_settings;
  Result<std::unique_ptr<BackendApp>> app =
      create_backend_app(std::move(definition), std::move(states_), std::move(listeners_));
  if (!app) {
    fail(app.error());
  }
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
