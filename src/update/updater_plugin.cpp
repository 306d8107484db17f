#include "update/updater_plugin.hpp"

#include <chrono>
#include <future>
#include <memory>

#include "appdef/app_definition.hpp"
#include "bridge/bridge.hpp"
#include "platform/os.hpp"
#include "update/updater_off_commands.hpp"

namespace parvane::update {
namespace {

// How long the hand-off waits for the event loop to take the windows away; a loop that does not
// answer by then (it is not running) has no windows on screen.
constexpr std::chrono::seconds kHideBound{5};

// Takes every window off the screen before the installer starts: the installer may wait on the
// user (an elevation prompt), who must not go on using a shell that is about to end. The event
// loop's thread destroys them, without a close request, and then holds still: destroying the last
// window asks the loop to end, and the loop must not run its own exit while the hand-off ends the
// process. Runs on a worker thread, never on the loop's.
void take_windows_away(framework::App& app) {
  auto hidden = std::make_shared<std::promise<void>>();
  std::future<void> done = hidden->get_future();
  app.dispatch([&app, hidden] {
    for (framework::Window* window : app.windows()) {
      window->destroy();
    }
    hidden->set_value();
    // The installer's worker ends the process; until then nothing else runs here.
    std::promise<void>().get_future().wait();
  });
  (void)done.wait_for(kHideBound);
}

}  // namespace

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
      .before_exit =
          [&app, &bridge, release = release_on_install_] {
            take_windows_away(app);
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

std::unique_ptr<framework::Plugin> make_updater_plugin(
    std::function<void(framework::App&)> release_on_install) {
  return std::make_unique<UpdaterPlugin>(std::move(release_on_install));
}

}  // namespace parvane::update
