#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "platform/os.hpp"
#include "platform/result.hpp"

namespace parvane::server {

struct ServerLaunch {
  os::Process child;
  std::uint16_t port = 0;
  // The app data folder the server was given; its port record lives there.
  std::filesystem::path app_data_dir;
  // Whether `port` is the one recorded there from an earlier start.
  bool port_reused = false;
};

// Receives one "key=value" startup-log entry at a time.
using LogWriter = std::function<void(std::string_view entry)>;

// Everything the launch takes from the framework, so that it can also run without one.
struct LaunchContext {
  // The resource folder as the framework reports it; nullopt when it cannot tell.
  std::optional<std::filesystem::path> resource_dir;
  // The user's roaming application-data folder; nullopt when the system has none.
  std::optional<std::filesystem::path> roaming_data_dir;
  // The application identifier, the app data folder's name.
  std::string identifier;
  // The web application's database in that folder.
  std::string database_file_name = "parvane-desktop.db";
  LogWriter write_log;
  // Asked once the app data folder exists, before its key is read or created: may this start
  // use the folder? When it says no (another running shell owns it), the launch ends with
  // kDataFolderInUse and touches nothing more. Unset: always yes.
  std::function<bool(const std::filesystem::path& app_data_dir)> claim_data_dir;
};

inline constexpr const char* kDataFolderInUse = "The app data folder is in use by another start";

inline constexpr const char* kServerLogFileName = "next-server.log";

// Finds the shipped runtime and web application, prepares the app data folder, the key and the
// database path, and starts the server detached on a free loopback port with its output
// appended to the server log. The server, and whatever it starts, ends with the shell. Does not
// wait for the server to accept connections. Reports what it found through `write_log` as it goes,
// so that a failed start can be traced.
Result<ServerLaunch> spawn_next_server(const LaunchContext& context);

// The same for the running application: its resource folder, the roaming folder and its
// identifier.
Result<ServerLaunch> spawn_next_server(
    const framework::App& app, LogWriter write_log,
    std::function<bool(const std::filesystem::path&)> claim_data_dir = {});

}  // namespace parvane::server
