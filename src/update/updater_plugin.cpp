#include "update/updater_plugin.hpp"

#include "bridge/bridge.hpp"
#include "platform/os.hpp"

namespace parvane::update {

Result<void> UpdaterPlugin::initialize(platform::App& app, const nlohmann::ordered_json& settings) {
  PARVANE_TRY_ASSIGN(UpdaterSettings read, read_updater_settings(settings));
  PARVANE_TRY(check_updater_settings(read));
  settings_ = std::move(read);

  bridge::Bridge& bridge = app.state<bridge::Bridge>();
  // Without its own command line the installer still runs; the successor just starts without
  // arguments.
  Result<std::vector<std::string>> command_line = os::command_line();
  UpdaterContext context{
      .app_name = app.definition().product_name,
      .current_version = app.definition().version,
      .process_arguments =
          command_line ? std::move(command_line).value() : std::vector<std::string>{},
      .before_exit =
          [&app, &bridge, release = release_on_install_] {
            bridge.services().resources.release_all();
            if (release) {
              release(app);
            }
          },
  };
  commands_ = std::make_unique<UpdaterCommands>(settings_, std::move(context));
  commands_->add_to(bridge.commands());
  return {};
}

std::unique_ptr<platform::Plugin> make_updater_plugin(
    std::function<void(platform::App&)> release_on_install) {
  return std::make_unique<UpdaterPlugin>(std::move(release_on_install));
}

}  // namespace parvane::update
