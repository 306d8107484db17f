#pragma once

#include <memory>

#include "framework/plugin.hpp"
#include "update/updater_commands.hpp"
#include "update/updater_settings.hpp"

namespace parvane::update {

// The updater plug-in ("updater"). It has no settings of its own: endpoints, public key and
// install mode come from the application definition and are checked when the application is
// built. An application without them has the updater off, and its commands say so. Its commands
// reach pages through the bridge, which must be managed state by then. An install ends the
// application as any ending does (App::exit_and_start): its exit hooks run, its windows go, and
// then the installer starts.
class UpdaterPlugin : public framework::Plugin {
 public:
  std::string name() const override { return "updater"; }
  Result<void> initialize(framework::App& app, const nlohmann::ordered_json& settings) override;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
  std::unique_ptr<UpdaterCommands> commands_;
};

std::unique_ptr<framework::Plugin> make_updater_plugin();

}  // namespace parvane::update
