/*
 * Registers the same four command names as UpdaterCommands::add_to, each with a handler that
 * rejects without reading its arguments.
 */
#include "update/updater_off_commands.hpp"

namespace parvane::update {

void add_updater_off_commands(bridge::CommandRouter& commands) {
  for (const char* command : {"check", "download", "download_and_install", "install"}) {
    commands.add("updater", command, [](bridge::Invocation call) {
      std::move(call.responder).reject(Error(kUpdaterOff));
    });
  }
}

}  // namespace parvane::update
