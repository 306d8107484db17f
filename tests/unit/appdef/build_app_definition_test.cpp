#include "appdef/build_app_definition.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <regex>

#include "appdef/embedded_asset_table.hpp"
#include "appdef/permission_set.hpp"

namespace parvane::appdef {
namespace {

TEST(AppDefinition, Identity) {
  const AppDefinition definition = build_app_definition();
  EXPECT_EQ(definition.product_name, "Parvane");
  EXPECT_EQ(definition.version, "1.0.0");
  EXPECT_EQ(definition.identifier, "com.brevimo.tessory");
  EXPECT_EQ(definition.database_file_name, "parvane-desktop.db");
  EXPECT_EQ(definition.package.name, "Parvane");
  EXPECT_EQ(definition.package.version, "1.0.0");
  EXPECT_EQ(definition.package.authors, "");
  EXPECT_EQ(definition.package.description, "Parvane");
  EXPECT_EQ(definition.package.crate_name, "tessory-shell");
  EXPECT_EQ(definition.bundle_icons,
            (std::vector<std::string>{"icons/icon.ico", "icons/icon.png"}));
  EXPECT_EQ(definition.frontend_dist, "frontend-dist");
}

// The bridge takes both from the definition: nothing else holds a copy it could check against.
TEST(AppDefinition, HoldsTheShippedPermissionSetAndAssetTable) {
  const AppDefinition definition = build_app_definition();
  ASSERT_NE(definition.permission_set, nullptr);
  const PermissionSet shipped = shipped_permission_set();
  std::vector<std::pair<std::string, std::size_t>> held;
  std::vector<std::pair<std::string, std::size_t>> expected;
  for (const auto& [key, grants] : definition.permission_set->allowed) {
    held.emplace_back(key, grants.size());
    for (const CommandGrant& grant : grants) {
      EXPECT_TRUE(grant.windows.front().matches("main")) << key;
    }
  }
  for (const auto& [key, grants] : shipped.allowed) {
    expected.emplace_back(key, grants.size());
  }
  EXPECT_EQ(held.size(), 98u);
  EXPECT_EQ(held, expected);
  EXPECT_TRUE(definition.permission_set->denied.empty());

  ASSERT_NE(definition.asset_table, nullptr);
  const std::string_view* start_page = definition.asset_table->find("/index.html");
  ASSERT_NE(start_page, nullptr);
  EXPECT_EQ(*start_page, *AssetTable::shipped().find("/index.html"));
}

TEST(AppDefinition, SecurityAddsNothing) {
  const SecuritySettings security = build_app_definition().security;
  EXPECT_EQ(security.csp, "");
  EXPECT_EQ(security.dev_csp, "");
  EXPECT_FALSE(security.isolation_pattern);
  EXPECT_FALSE(security.freeze_prototype);
  EXPECT_FALSE(security.global_api);
  EXPECT_FALSE(security.file_asset_scheme);
}

TEST(AppDefinition, PluginSettingsHoldExactlyTheUpdaterWithItsThreeMembers) {
  const nlohmann::ordered_json settings = build_app_definition().plugin_settings;
  ASSERT_EQ(settings.size(), 1u);
  const nlohmann::ordered_json& updater = settings.at("updater");
  std::vector<std::string> keys;
  for (const auto& [key, value] : updater.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"endpoints", "pubkey", "windows"}));

  ASSERT_EQ(updater["endpoints"].size(), 1u);
  const std::string endpoint = updater["endpoints"][0];
  EXPECT_EQ(endpoint.size(), 87u);
  EXPECT_EQ(endpoint.rfind("https://", 0), 0u);
  EXPECT_TRUE(endpoint.ends_with("/latest.json"));
  EXPECT_EQ(updater["windows"], nlohmann::ordered_json({{"installMode", "passive"}}));
}

TEST(AppDefinition, PubkeyIsABase64MinisignPublicKeyFile) {
  const std::string pubkey = build_app_definition().plugin_settings["updater"]["pubkey"];
  ASSERT_EQ(pubkey.size(), 152u);
  std::string decoded(pubkey.size(), '\0');
  std::size_t length = 0;
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                              pubkey.c_str(), pubkey.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_ORIGINAL),
            0);
  decoded.resize(length);
  const std::regex file(
      "untrusted comment: minisign public key ([0-9A-F]{16})\n(RW[A-Za-z0-9+/]{54})\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(decoded, match, file)) << decoded;
  // The key line is "Ed" + key id (little-endian) + 32-byte key; its id matches the comment's.
  unsigned char key[42];
  ASSERT_EQ(sodium_base642bin(key, sizeof key, match[2].str().c_str(), match[2].length(), nullptr,
                              &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  ASSERT_EQ(length, 42u);
  char id[17];
  std::snprintf(id, sizeof id, "%02X%02X%02X%02X%02X%02X%02X%02X", key[9], key[8], key[7], key[6],
                key[5], key[4], key[3], key[2]);
  EXPECT_EQ(match[1].str(), id);
}

// The application file's icon, scaled when the shell was built to every size a desktop asks for.
TEST(AppDefinition, WindowIconsAreTheApplicationsIconFrom16To256Pixels) {
  const std::vector<RgbaImage> icons = build_app_definition().window_icons;
  std::vector<std::uint32_t> sizes;
  for (const RgbaImage& icon : icons) {
    EXPECT_EQ(icon.width, icon.height);
    ASSERT_EQ(icon.pixels.size(), std::size_t{icon.width} * icon.height * 4);
    sizes.push_back(icon.width);
    // Artwork, not a blank square: some pixels are opaque and some transparent.
    int opaque = 0;
    int transparent = 0;
    for (std::size_t i = 3; i < icon.pixels.size(); i += 4) {
      opaque += icon.pixels[i] == 255;
      transparent += icon.pixels[i] == 0;
    }
    EXPECT_GT(opaque, static_cast<int>(icon.width)) << icon.width;
    EXPECT_GT(transparent, static_cast<int>(icon.width)) << icon.width;
  }
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(AppDefinition, ExecutableResourcesAreKeptForTheWindowsBuild) {
  const ExecutableResources resources = build_app_definition().executable_resources;
  EXPECT_EQ(resources.numeric_version, "1.0.0.0");
  EXPECT_EQ(resources.string_table_language, "000004b0");
  EXPECT_EQ(resources.icon_group_id, 32512);
  EXPECT_EQ(resources.icon_sizes, (std::vector<int>{32, 16, 24, 48, 64, 256}));
  const std::vector<std::pair<std::string, std::string>> strings = {{"CompanyName", "brevimo"},
                                                                    {"FileDescription", "Parvane"},
                                                                    {"FileVersion", "1.0.0"},
                                                                    {"ProductName", "Parvane"},
                                                                    {"ProductVersion", "1.0.0"}};
  EXPECT_EQ(resources.version_strings, strings);
}

}  // namespace
}  // namespace parvane::appdef
