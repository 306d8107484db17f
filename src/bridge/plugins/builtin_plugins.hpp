#pragma once

// The plug-ins the bridge itself relies on, which need no window: app, event, resources, path
// and the channel fetch. Window and web-view commands belong to the framework's backends.

#include <map>
#include <optional>
#include <string>

#include "bridge/bridge.hpp"

namespace parvane::bridge {

struct AppIdentity {
  std::string name;
  std::string version;
  std::string identifier;
  // The installer kind that packaging recorded; none is recorded in a build from source.
  std::optional<std::string> bundle_type;
};

// The version of the application framework itself, answered by the app plug-in's "toolkit_version".
std::string_view framework_version();

void add_app_commands(Bridge& bridge, AppIdentity identity);
void add_event_commands(Bridge& bridge);
void add_resources_commands(Bridge& bridge);
// `base_directories` maps the names accepted by resolve_directory to absolute folders;
// `current_dir` is what relative paths resolve against.
void add_path_commands(Bridge& bridge, std::map<std::string, std::string> base_directories,
                       std::string current_dir);
void add_channel_commands(Bridge& bridge);

}  // namespace parvane::bridge
