#include "bridge/plugins/process_plugin.hpp"

#include <cstdint>

#include "bridge/arguments.hpp"
#include "bridge/bridge.hpp"

namespace parvane::bridge {

// The plug-in takes no settings. Both commands answer first and then only ask the event loop to
// end, so the page may or may not hear the answer; the loop's end runs the shell's exit hooks.
Result<void> ProcessPlugin::initialize(framework::App& app, const nlohmann::ordered_json&) {
  bridge::CommandRouter& commands = app.state<bridge::Bridge>().commands();
  commands.add("process", "exit", [&app](bridge::Invocation call) {
    Result<std::int32_t> code = bridge::required_argument<std::int32_t>(call, "code");
    if (!code) {
      std::move(call.responder).reject(code.error());
      return;
    }
    std::move(call.responder).resolve(bridge::Json(nullptr));
    app.exit(code.value());
  });
  commands.add("process", "restart", [&app](bridge::Invocation call) {
    std::move(call.responder).resolve(bridge::Json(nullptr));
    app.restart();
  });
  return {};
}

std::unique_ptr<framework::Plugin> make_process_plugin() {
  return std::make_unique<ProcessPlugin>();
}

}  // namespace parvane::bridge
