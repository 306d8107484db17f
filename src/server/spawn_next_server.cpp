/*
 * Runs the whole launch as one sequence in which the first failing step returns its error. It
 * locates the web application, prepares and claims the data folder, and obtains the key. Then it
 * picks a port and database path, opens the log, finds the runtime and spawns the child. The order
 * matters: a missing server.js ends the launch before the data folder is created, and the claim
 * comes before anything is read or written inside that folder.
 */
#include "server/spawn_next_server.hpp"

#include <utility>

#include "server/choose_db_path.hpp"
#include "server/find_next_root.hpp"
#include "server/find_node_exe.hpp"
#include "server/load_or_create_encryption_key.hpp"
#include "server/path_forms.hpp"
#include "server/pick_free_port.hpp"
#include "server/prepare_app_data_dir.hpp"
#include "server/resolve_resource_dir.hpp"
#include "server/server_environment.hpp"
#include "server/strip_verbatim_prefix.hpp"

namespace parvane::server {

Result<ServerLaunch> spawn_next_server(const LaunchContext& context) {
  const auto log = [&](std::string_view key, const std::string& value) {
    // Calling an empty std::function would throw, so a context without a writer simply logs
    // nothing.
    if (context.write_log) {
      context.write_log(std::string(key) + "=" + value);
    }
  };
  const auto log_path = [&](std::string_view key, const std::filesystem::path& path) {
    log(key, os::path_to_text(path));
  };

  std::filesystem::path raw_resource_dir = resolve_resource_dir(context.resource_dir);
  const PathForms resource_dir{raw_resource_dir, strip_verbatim_prefix(raw_resource_dir)};

  const std::optional<PathForms> next_root = find_in_two_passes(find_next_root, resource_dir);
  if (!next_root) {
    return Error("Bundled Next app not found (missing server.js)");
  }

  Result<std::filesystem::path> app_data_dir =
      prepare_app_data_dir(context.roaming_data_dir, context.identifier);
  if (!app_data_dir) {
    return app_data_dir.error();
  }
  // Refers into app_data_dir, which must therefore stay unmoved until the end of the function.
  const std::filesystem::path& data_dir = app_data_dir.value();
  if (context.claim_data_dir && !context.claim_data_dir(data_dir)) {
    return Error(kDataFolderInUse);
  }

  // The key is kept out of the log entries below and reaches the server through its environment.
  Result<std::string> key = load_or_create_encryption_key(data_dir);
  if (!key) {
    return key.error();
  }

  log_path("resource_dir_raw", resource_dir.raw);
  log_path("resource_dir", resource_dir.normalised);
  log_path("next_root_raw", next_root->raw);
  log_path("next_root", next_root->normalised);
  // The root may have been found through its raw form only, so this tells whether the normalised
  // form, the one the server runs from, works too. A "false" does not stop the launch.
  log("next_server_js_exists",
      os::path_exists(next_root->normalised / "server.js") ? "true" : "false");

  // This reads the port record but does not update it; port and folder are returned in
  // ServerLaunch.
  const PickedPort picked = pick_free_port(data_dir);
  log("port_reused", picked.reuse_error ? "false" : "true");
  if (picked.reuse_error) {
    log("port_reuse_error", *picked.reuse_error);
  }
  const std::uint16_t port = picked.port;
  const std::filesystem::path db_path = choose_db_path(data_dir, context.database_file_name);

  log_path("app_data_dir", data_dir);
  log_path("db_path", db_path);

  // The handles close on every way out of here; the child keeps its own inherited copies.
  Result<os::File> server_output =
      os::open_append_shared(data_dir / kServerLogFileName, os::Privacy::owner_only);
  if (!server_output) {
    return server_output.error();
  }
  // Standard output and standard error each get their own handle, both leading to the one log.
  Result<os::File> server_errors = server_output->duplicate();
  if (!server_errors) {
    return server_errors.error();
  }

  // By now the key and the log file exist, so a missing runtime leaves them behind for the next
  // start.
  const std::optional<PathForms> node = find_in_two_passes(find_node_exe, resource_dir);
  if (!node) {
    return Error("Bundled node runtime not found in resources");
  }

  log_path("node_exe_raw", node->raw);
  log_path("node_exe", node->normalised);

  const ServerEnvironment server{
      .port = port,
      .encryption_key = key.value(),
      .user_data_dir = os::path_to_text(data_dir),
      .db_path = os::path_to_text(db_path),
      .migrations_dir = os::path_to_text(next_root->normalised / "migrations"),
      .seed_dir = os::path_to_text(next_root->normalised / "seed"),
  };
  // Holds the addresses of both log handles, so they must outlive the spawn call.
  const os::SpawnOptions options{
      .program = node->normalised,
      // Relative on purpose: the runtime resolves it against the working directory.
      .arguments = {"server.js"},
      .working_directory = next_root->normalised,
      .environment = with_server_environment(os::current_environment(), server),
      .standard_output = &server_output.value(),
      .standard_error = &server_errors.value(),
      // A server left behind would hold the database with no window to show it.
      .end_with_shell = true,
      // The database and whatever else the server keeps are the user's alone, as in the data
      // folder on Windows, wherever the home folder is not private itself.
      .created_files = os::Privacy::owner_only,
  };
  Result<os::Process> child = os::spawn_detached(options);
  if (!child) {
    return child.error();
  }
  // The port counts as reused exactly when no reuse error was set.
  return ServerLaunch{std::move(child).value(), port, data_dir, !picked.reuse_error};
}

}  // namespace parvane::server
