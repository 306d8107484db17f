#pragma once

#include <functional>
#include <memory>

#include "framework/plugin.hpp"
#include "update/updater_commands.hpp"
#include "update/updater_settings.hpp"

namespace parvane::update {

// The updater plug-in ("updater"). It has no settings of its own: endpoints, public key and
// install mode come from the application definition and are checked when the application is
// built. An application without them has the updater off, and its commands say so. Its commands
// reach pages through the bridge, which must be managed state by then.
class UpdaterPlugin : public framework::Plugin {
 public:
  // Before the process ends for an installer, its windows are taken off the screen and every
  // resource is released; then `release_on_install` runs, on a worker thread: the hand-off
  // skips the application's exit hooks, and it releases what those hooks would.
  explicit UpdaterPlugin(std::function<void(framework::App&)> release_on_install = {})
      : release_on_install_(std::move(release_on_install)) {}

  std::string name() const override { return "updater"; }
  Result<void> initialize(framework::App& app, const nlohmann::ordered_json& settings) override;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  std::function<void(framework::App&)> release_on_install_;
  UpdaterSettings settings_;
  std::unique_ptr<UpdaterCommands> commands_;
};

std::unique_ptr<framework::Plugin> make_updater_plugin(
    std::function<void(framework::App&)> release_on_install = {});

}  // namespace parvane::update
