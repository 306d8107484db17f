#include "framework/app_builder.hpp"

#include <cstdio>
#include <cstdlib>

#include "framework/backend_app.hpp"
#include "platform/os.hpp"

namespace parvane::framework {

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

void AppBuilder::run(AppConfig config) && {
  const auto fail = [](const Error& error) {
    panic("error while running application: " + error.full_text());
  };
  const nlohmann::ordered_json settings = std::move(config.plugin_settings);
  Result<std::unique_ptr<BackendApp>> app = create_backend_app({
      .identity = std::move(config.identity),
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

}  // namespace parvane::framework
