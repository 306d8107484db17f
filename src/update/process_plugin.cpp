#include "update/process_plugin.hpp"

namespace parvane::update {

// The plug-in takes no settings; its commands reach it through the bridge.
Result<void> ProcessPlugin::initialize(platform::App&, const nlohmann::ordered_json&) {
  return {};
}

std::unique_ptr<platform::Plugin> make_process_plugin() {
  return std::make_unique<ProcessPlugin>();
}

}  // namespace parvane::update
