#pragma once

// The window shell's application definition: everything that describes the application to the
// window shell, compiled in and immutable once built.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace parvane {

// The application's own tables, built with the rest of the record. The window shell carries
// them to the bridge without looking into them, so it needs their names only.
namespace appdef {
class AssetTable;
struct PermissionSet;
}  // namespace appdef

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

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // row-major, 4 bytes a pixel
};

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
  std::shared_ptr<const appdef::AssetTable> asset_table;
  // What each page may call, resolved: checked by the bridge for every call.
  std::shared_ptr<const appdef::PermissionSet> permission_set;
};

}  // namespace parvane
