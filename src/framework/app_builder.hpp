#pragma once

// The application builder: plug-ins, managed state, the setup step, window-event listeners and
// exit hooks, then the event loop.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "framework/app.hpp"
#include "framework/plugin.hpp"
#include "framework/rgba_image.hpp"

namespace parvane::framework {

// What the framework itself needs of the application it runs.
struct AppConfig {
  AppIdentity identity;
  // Settings handed to each plug-in under its name when the application is built.
  nlohmann::ordered_json plugin_settings = nlohmann::ordered_json::object();
};

class AppBuilder {
 public:
  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  // A second value of the same type is a fatal error naming the type.
  template <class T, class... Args>
  AppBuilder& manage(Args&&... arguments) {
    states_.manage(std::make_shared<T>(std::forward<Args>(arguments)...));
    return *this;
  }
  AppBuilder& setup(SetupStep step);
  AppBuilder& on_window_event(WindowEventListener listener);
  AppBuilder& on_exit(ExitHook hook);

  // Builds the application from `config` (each plug-in receiving its settings) and runs its
  // event loop. Never returns: the process ends with the loop's exit code. A failed build is a
  // fatal error.
  [[noreturn]] void run(AppConfig config) &&;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  StateRegistry states_;
  SetupStep setup_;
  std::vector<WindowEventListener> listeners_;
  std::vector<ExitHook> exit_hooks_;
};

}  // namespace parvane::framework
