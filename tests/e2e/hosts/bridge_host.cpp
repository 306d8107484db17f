// The shell's bridge on real web views, for end-to-end tests of the page side and the
// transport: the same libraries as tessory-shell, with a test asset table read from a folder and
// two test commands granted to local content in "main".
//
//   bridge_host <assets folder> <label>=<url>...
//
// PARVANE_TEST_INVOKE_KEY, when set, is the invoke key (so that a test can look for it in the
// output); otherwise a fresh one is drawn as in the shell. The process plug-in is always there;
// PARVANE_TEST_UPDATER_SETTINGS, when set, holds the updater's settings (JSON) and adds the
// updater plug-in as the shell has it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "appdef/app_definition.hpp"
#include "appdef/embedded_asset_table.hpp"
#include "appdef/permission_set.hpp"
#include "appdef/platform_descriptor.hpp"
#include "bridge/arguments.hpp"
#include "bridge/bridge.hpp"
#include "bridge/bridge_plugin.hpp"
#include "bridge/injected_scripts.hpp"
#include "bridge/plugins/process_plugin.hpp"
#include "framework/app_builder.hpp"
#include "platform/os.hpp"
#include "update/updater_plugin.hpp"

namespace {

using namespace parvane;
namespace fs = std::filesystem;

// Every file under `folder`, keyed "/<relative path>", sorted by key.
class FolderAssets {
 public:
  explicit FolderAssets(const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) {
        files_.emplace_back("/" + fs::relative(entry.path(), folder).generic_string(),
                            os::read_file(entry.path()).value());
      }
    }
    std::sort(files_.begin(), files_.end());
    for (const auto& [key, bytes] : files_) {
      table_.push_back({key, bytes});
    }
  }
  appdef::AssetTable table() const { return appdef::AssetTable(table_); }

 private:
  std::vector<std::pair<std::string, std::string>> files_;
  std::vector<appdef::EmbeddedAsset> table_;
};

appdef::PermissionSet test_permissions() {
  appdef::PermissionSet set = appdef::shipped_permission_set();
  const appdef::CommandGrant grant = set.allowed.at("plugin:app|version").front();
  set.allowed["plugin:test|describe"] = {grant};
  set.allowed["plugin:test|stream"] = {grant};
  return set;
}

// describe: what arrived, as {kind, contentType, value}. stream: sends a byte message of each of
// `sizes` to `channel`, then ends it.
class TestPlugin final : public framework::Plugin {
 public:
  std::string name() const override { return "test"; }
  Result<void> initialize(framework::App& app, const nlohmann::ordered_json&) override {
    bridge::CommandRouter& commands = app.state<bridge::Bridge>().commands();
    commands.add_immediate(
        "test", "describe", [](const bridge::Invocation& call) -> Result<bridge::Reply> {
          const auto* bytes = std::get_if<bridge::Bytes>(&call.payload);
          bridge::Json value =
              bytes != nullptr
                  ? bridge::Json(std::vector<unsigned char>(bytes->data.begin(), bytes->data.end()))
                  : std::get<bridge::Json>(call.payload);
          return bridge::Reply(bridge::Json{
              {"kind", bytes != nullptr ? "bytes" : "json"},
              {"contentType", std::string(call.header("Content-Type").value_or(""))},
              {"value", std::move(value)},
          });
        });
    commands.add_immediate(
        "test", "stream", [](const bridge::Invocation& call) -> Result<bridge::Reply> {
          PARVANE_TRY_ASSIGN(bridge::Channel channel, bridge::channel_argument(call, "channel"));
          PARVANE_TRY_ASSIGN(const std::vector<std::size_t> sizes,
                             bridge::required_argument<std::vector<std::size_t>>(call, "sizes"));
          for (const std::size_t size : sizes) {
            channel.send(bridge::Bytes{std::string(size, static_cast<char>('a' + size % 26))});
          }
          return bridge::Reply(bridge::Json(nullptr));
        });
    return {};
  }
};

bridge::InvokeKey invoke_key() {
  if (const char* fixed = std::getenv("PARVANE_TEST_INVOKE_KEY")) {
    return bridge::InvokeKey::from_text(fixed);
  }
  return bridge::InvokeKey::generate().value();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bridge_host <assets folder> <label>=<url>...\n");
    return 2;
  }
  static const FolderAssets assets(argv[1]);
  const std::vector<std::string> windows(argv + 2, argv + argc);
  try {
    framework::AppBuilder builder;
    builder
        .manage<bridge::Bridge>(bridge::BridgeSettings{.permissions = test_permissions(),
                                                       .platform = appdef::this_platform(),
                                                       .invoke_key = invoke_key(),
                                                       .error_output = nullptr})
        .plugin(bridge::make_bridge_plugin())
        .plugin(std::make_unique<TestPlugin>())
        .plugin(bridge::make_process_plugin());
    nlohmann::ordered_json plugin_settings = nlohmann::ordered_json::object();
    if (const char* updater = std::getenv("PARVANE_TEST_UPDATER_SETTINGS")) {
      builder.plugin(update::make_updater_plugin());
      plugin_settings["updater"] = nlohmann::ordered_json::parse(updater);
    }
    builder.setup([windows](framework::App& app) -> Result<void> {
      for (const std::string& window : windows) {
        const std::size_t equals = window.find('=');
        PARVANE_TRY(app.create_window({
            .label = window.substr(0, equals),
            .url = window.substr(equals + 1),
            .initialization_script = bridge::desktop_marker_script(),
            .title = "Bridge " + window.substr(0, equals),
            .inner_width = 640,
            .inner_height = 480,
        }));
      }
      return {};
    });
    parvane::appdef::run_app(
        std::move(builder),
        {
            .product_name = "Parvane",
            .version = "1.0.0",
            .identifier = "com.brevimo.tessory",
            .plugin_settings = std::move(plugin_settings),
            .asset_table = std::make_shared<const appdef::AssetTable>(assets.table()),
            .permission_set = std::make_shared<const appdef::PermissionSet>(test_permissions()),
        });
  } catch (const PanicUnwind&) {
    return kFatalExitCode;
  }
}
