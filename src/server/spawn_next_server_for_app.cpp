#include <utility>

#include "appdef/app_definition.hpp"
#include "server/spawn_next_server.hpp"

// Apart from the launch itself so that a program that starts the server without a window
// shell does not drag the framework's code into its link.

namespace parvane::server {

Result<ServerLaunch> spawn_next_server(
    const framework::App& app, LogWriter write_log,
    std::function<bool(const std::filesystem::path&)> claim_data_dir) {
  return spawn_next_server(LaunchContext{
      .resource_dir = app.resource_dir(),
      .roaming_data_dir = os::roaming_data_dir(),
      .identifier = appdef::definition_of(app).identifier,
      .database_file_name = appdef::definition_of(app).database_file_name,
      .write_log = std::move(write_log),
      .claim_data_dir = std::move(claim_data_dir),
  });
}

}  // namespace parvane::server
