#include "update/updater_plugin.hpp"

namespace parvane::update {

Result<void> UpdaterPlugin::initialize(platform::App&, const nlohmann::ordered_json& settings) {
  Result<UpdaterSettings> read = read_updater_settings(settings);
  if (!read) {
    return read.error();
  }
  if (Result<void> checked = check_updater_settings(read.value()); !checked) {
    return checked.error();
  }
  settings_ = std::move(read.value());
  return {};
}

std::unique_ptr<platform::Plugin> make_updater_plugin() {
  return std::make_unique<UpdaterPlugin>();
}

}  // namespace parvane::update
