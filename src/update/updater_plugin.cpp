#include "update/updater_plugin.hpp"

#include <memory>

#include "appdef/app_definition.hpp"
#include "bridge/bridge.hpp"
#include "platform/os.hpp"
#include "update/updater_off_commands.hpp"

namespace parvane::update {

Result<void> UpdaterPlugin::initialize(framework::App& app,
                                       const nlohmann::ordered_json& settings) {
  if (settings.is_null()) {
    add_updater_off_commands(app.state<bridge::Bridge>().commands());
    return {};
  }
  PARVANE_TRY_ASSIGN(UpdaterSettings read, read_updater_settings(settings));
  PARVANE_TRY(check_updater_settings(read));
  settings_ = std::move(read);

  bridge::Bridge& bridge = app.state<bridge::Bridge>();
  // Without its own command line the installer still runs; the successor just starts without
  // arguments.
  Result<std::vector<std::string>> command_line = os::command_line();
  UpdaterContext context{
      .app_name = appdef::definition_of(app).product_name,
      .current_version = appdef::definition_of(app).version,
      .process_arguments =
          command_line ? std::move(command_line).value() : std::vector<std::string>{},
      .end_with =
          [&app](framework::Successor installer) {
            return app.exit_and_start(std::move(installer));
          },
  };
  commands_ = std::make_unique<UpdaterCommands>(settings_, std::move(context));
  commands_->add_to(bridge.commands());
  return {};
}

std::unique_ptr<framework::Plugin> make_updater_plugin() {
  return std::make_unique<UpdaterPlugin>();
}

}  // namespace parvane::update
