#include "shell/entry.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "appdef/permission_set.hpp"
#include "appdef/platform_descriptor.hpp"
#include "bridge/bridge.hpp"
#include "bridge/bridge_plugin.hpp"
#include "bridge/plugins/process_plugin.hpp"
#include "platform/os.hpp"
#include "shell/crash_hook.hpp"
#include "shell/server_state.hpp"
#include "shell/single_instance.hpp"
#include "shell/stop_server_on_close.hpp"
#include "shell/window_memory.hpp"
#include "update/updater_plugin.hpp"

namespace parvane::shell {
namespace {

constexpr std::size_t kDefinitionThreadStack = 8 * 1024 * 1024;

appdef::AppDefinition build_definition_on_own_thread(const ShellParts& parts) {
  std::optional<appdef::AppDefinition> definition;
  bool finished = false;
  // The definition is a large record built by deep code; it gets a stack of 8 MiB, on a thread
  // of its own where the main thread's stack cannot grow that far.
  const Result<void> thread = os::run_with_stack("app-definition", kDefinitionThreadStack, [&] {
    finished = catch_panic([&] { definition = parts.build_definition(); });
  });
  if (!thread) {
    panic("unable to create thread with 8MiB stack: " + thread.error().message());
  }
  if (!finished) {
    // The crash hook has already run on the definition thread.
    std::fputs("tessory-shell: building the application definition failed\n", stderr);
    std::fflush(stderr);
    std::_Exit(kFatalExitCode);
  }
  return std::move(*definition);
}

// The bridge with the definition's permission set and a fresh invoke key. Without a key no call
// could be told from a sub-frame's, so a system that gives no random bytes ends the start.
bridge::BridgeSettings bridge_settings(const appdef::AppDefinition& definition) {
  if (!definition.permission_set) {
    panic("the application definition holds no permission set");
  }
  Result<bridge::InvokeKey> key = bridge::InvokeKey::generate();
  if (!key) {
    panic("failed to generate the bridge's invoke key: " + key.error().full_text());
  }
  return {.permissions = *definition.permission_set,
          .platform = appdef::this_platform(),
          .invoke_key = std::move(key).value(),
          .error_output = nullptr};
}

// However the loop ended, the server and the instance lock go before a successor (a restart, an
// installer) can start: the new copy finds the lock free and starts a server of its own.
void release_on_exit(framework::App& app) {
  stop_server(app.state<ServerState>());
  app.state<InstanceState>().release();
}

}  // namespace

void run_shell(const ShellParts& parts) {
  install_crash_hook();
  try {
    appdef::AppDefinition definition = build_definition_on_own_thread(parts);
    framework::AppBuilder builder;
    // The bridge first: the plug-ins after it add their commands to it.
    builder.manage<bridge::Bridge>(bridge_settings(definition))
        .plugin(bridge::make_bridge_plugin())
        .plugin(bridge::make_process_plugin())
        .plugin(update::make_updater_plugin())
        .manage<ServerState>()
        .manage<InstanceState>()
        .manage<WindowMemory>()
        .setup(parts.setup)
        .on_window_event(stop_server_on_close)
        .on_window_event(remember_main_window)
        .on_exit(release_on_exit);
    appdef::run_app(std::move(builder), std::move(definition));
  } catch (const PanicUnwind&) {
    // The crash hook ran where the error was raised.
    std::_Exit(kFatalExitCode);
  }
}

}  // namespace parvane::shell
