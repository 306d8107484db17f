#pragma once

#include <memory>

#include "platform/window_shell.hpp"
#include "update/updater_settings.hpp"

namespace parvane::update {

// The updater plug-in ("updater"). It has no settings of its own: endpoints, public key and
// install mode come from the application definition and are checked when the application is
// built.
class UpdaterPlugin : public platform::Plugin {
 public:
  std::string name() const override { return "updater"; }
  Result<void> initialize(platform::App& app, const nlohmann::ordered_json& settings) override;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
};

std::unique_ptr<platform::Plugin> make_updater_plugin();

}  // namespace parvane::update
