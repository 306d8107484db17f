#pragma once

// The application definition: everything that describes the application, compiled in and
// immutable once built. The framework runs it (run_app); plug-ins find it among the managed
// state (definition_of).

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/app_builder.hpp"
#include "framework/rgba_image.hpp"

namespace parvane::appdef {

class AssetTable;
struct PermissionSet;

struct PackageInfo {
  std::string name;
  std::string version;  // canonical semantic-version text
  std::string authors;
  std::string description;
  std::string crate_name;  // the package (executable build) name
};

struct SecuritySettings {
  // Content-security policy for release and development; empty adds no policy at all.
  std::string csp;
  std::string dev_csp;
  bool isolation_pattern = false;
  bool freeze_prototype = false;
  bool global_api = false;
  bool file_asset_scheme = false;
};

using framework::RgbaImage;

// Windows executable resources, written by packaging and never read by the shell itself.
struct ExecutableResources {
  std::string file_version;     // "1.0.0"
  std::string numeric_version;  // "1.0.0.0"
  std::string string_table_language;
  std::vector<std::pair<std::string, std::string>> version_strings;
  int icon_group_id = 0;
  std::vector<int> icon_sizes;
  std::string manifest_dependency;
};

struct AppDefinition {
  std::string product_name;
  std::string version;
  std::string identifier;
  // The web application's database in the data folder.
  std::string database_file_name = "parvane-desktop.db";
  std::string dev_url;
  std::string frontend_dist;  // a folder, relative to the build tree
  std::vector<std::string> bundle_icons;
  SecuritySettings security;
  // The icon of every window, at the sizes desktops pick from (smallest first); none: the
  // system's.
  std::vector<RgbaImage> window_icons;
  // Settings handed to each plug-in under its name when the application is built.
  nlohmann::ordered_json plugin_settings = nlohmann::ordered_json::object();
  PackageInfo package;
  ExecutableResources executable_resources;
  // The web assets served on the application origin.
  std::shared_ptr<const AssetTable> asset_table;
  // What each page may call, resolved: checked by the bridge for every call.
  std::shared_ptr<const PermissionSet> permission_set;
};

// Builds the application from `definition` and runs its event loop, with the definition among
// the managed state. Never returns, as AppBuilder::run.
[[noreturn]] void run_app(framework::AppBuilder&& builder, AppDefinition definition);

// The definition of an application that run_app runs.
const AppDefinition& definition_of(const framework::App& app);

}  // namespace parvane::appdef
