/*
 * Fills one AppDefinition from compiled-in constants and the shipped permission set, asset table
 * and icons, and returns it by value. The version text must parse as a semantic version, or the
 * build of the definition ends in a panic before those tables are made.
 */
#include "appdef/build_app_definition.hpp"

#include "appdef/app_values.hpp"
#include "appdef/embedded_asset_table.hpp"
#include "appdef/permission_set.hpp"
#include "appdef/semver.hpp"
#include "appdef/window_icons.hpp"
#include "platform/panic.hpp"

namespace parvane::appdef {
namespace {

// The endpoints array is created before the loop, so with no endpoints the key still holds an
// empty array.
nlohmann::ordered_json updater_settings() {
  nlohmann::ordered_json updater = nlohmann::ordered_json::object();
  updater["endpoints"] = nlohmann::ordered_json::array();
  for (std::string_view endpoint : kUpdaterEndpoints) {
    updater["endpoints"].push_back(endpoint);
  }
  updater["pubkey"] = kUpdaterPubkey;
  // The double braces make an object, {"installMode": "passive"}; a single pair of braces would
  // make an array of two strings.
  updater["windows"] = {{"installMode", "passive"}};
  return updater;
}

ExecutableResources executable_resources() {
  return {
      .file_version = std::string(kVersion),
      .numeric_version = std::string(kNumericVersion),
      .string_table_language = "000004b0",
      .version_strings = {{"CompanyName", std::string(kPublisher)},
                          {"FileDescription", std::string(kProductName)},
                          {"FileVersion", std::string(kVersion)},
                          {"ProductName", std::string(kProductName)},
                          {"ProductVersion", std::string(kVersion)}},
      .icon_group_id = 32512,
      .icon_sizes = {32, 16, 24, 48, 64, 256},
      .manifest_dependency = "Microsoft.Windows.Common-Controls 6.0.0.0",
  };
}

}  // namespace

AppDefinition build_app_definition() {
  AppDefinition definition;
  definition.product_name = kProductName;
  definition.version = kVersion;
  definition.identifier = kIdentifier;
  definition.database_file_name = kDatabaseFileName;
  definition.dev_url = "http://localhost:3011/";
  definition.frontend_dist = "frontend-dist";
  definition.bundle_icons = {"icons/icon.ico", "icons/icon.png"};
  // The defaults leave both policies empty, so none is added, and every switch off.
  definition.security = SecuritySettings{};
  // Without a feed in the application file the updater has no settings, and so is off: no
  // application ever asks another one's feed.
  if (kUpdaterOn) {
    // When this is skipped, plugin_settings stays an empty object with no "updater" key.
    definition.plugin_settings["updater"] = updater_settings();
  }

  // Parsed for the canonical text in package.version below; definition.version keeps kVersion as
  // written.
  Result<SemVer> version = parse_semver(kVersion);
  if (!version) {
    panic("the package version is not a semantic version: " + version.error().message());
  }
  definition.package = {
      .name = std::string(kProductName),
      .version = version->to_string(),
      .authors = "",
      .description = std::string(kProductName),
      .crate_name = std::string(kPackageName),
  };
  // Held as shared pointers to const, so copies of the definition share one set and one table.
  definition.permission_set = std::make_shared<const PermissionSet>(shipped_permission_set());
  definition.asset_table = std::make_shared<const AssetTable>(AssetTable::shipped());
  definition.window_icons = window_icons();
  definition.executable_resources = executable_resources();
  return definition;
}

}  // namespace parvane::appdef
