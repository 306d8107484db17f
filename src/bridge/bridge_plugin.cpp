/*
 * Wires a Bridge that the application already holds to that application's windows, events and web
 * content. Initialization refuses to go on without an asset table, then connects script
 * evaluation, registers the built-in commands, forwards window events and hands over the web
 * content handlers last. Folders and application details are worked out once at that point and
 * passed in as values. The event listener and the handlers keep plain references to the Bridge, so
 * it must live as long as the application can call them.
 */
#include "bridge/bridge_plugin.hpp"

#include <map>
#include <string>

#include "appdef/app_definition.hpp"
#include "appdef/embedded_asset_table.hpp"
#include "appdef/recorded_installer_kind.hpp"
#include "bridge/bridge.hpp"
#include "bridge/bridge_web_content.hpp"
#include "bridge/plugins/builtin_plugins.hpp"
#include "bridge/plugins/window_plugins.hpp"
#include "platform/os.hpp"

namespace parvane::bridge {
namespace {

// Script evaluation through the application's windows.
class AppPages final : public PageHost {
 public:
  explicit AppPages(framework::App& app) : app_(app) {}
  void eval_in_page(std::string_view webview_label, std::string script) override {
    app_.eval_in_page(webview_label, std::move(script));
  }
  bool webview_exists(std::string_view webview_label) const override {
    // The web view's label is looked up as a window's label, so this relies on the two being the
    // same.
    return app_.find_window(webview_label) != nullptr;
  }

 private:
  // Not owned: the Bridge shares this object, so it must not evaluate scripts once the App is
  // gone.
  framework::App& app_;
};

// The folders that path.resolve_directory knows by name.
std::map<std::string, std::string> base_directories(const framework::App& app) {
  // A folder that cannot be found is left out of the map instead of failing start-up, so a lookup
  // must expect a missing name.
  std::map<std::string, std::string> folders;
  if (Result<std::filesystem::path> data = app.app_data_dir()) {
    folders["AppData"] = os::path_to_text(*data);
  }
  if (std::optional<std::filesystem::path> resources = app.resource_dir()) {
    folders["Resource"] = os::path_to_text(*resources);
  }
  if (std::optional<std::filesystem::path> local = os::local_data_dir()) {
    folders["AppLocalData"] = os::path_to_text(*local / appdef::definition_of(app).identifier);
  }
  // The error_code overload does not throw for a missing folder; it returns an empty path, so Temp
  // is entered even then.
  std::error_code error;
  folders["Temp"] = os::path_to_text(std::filesystem::temp_directory_path(error));
  return folders;
}

std::string current_folder() {
  std::error_code error;
  return os::path_to_text(std::filesystem::current_path(error));
}

class BridgePlugin final : public framework::Plugin {
 public:
  std::string name() const override { return "bridge"; }

  Result<void> initialize(framework::App& app, const nlohmann::ordered_json&) override {
    // Checked before the bridge is touched, so a failure leaves nothing half registered.
    const std::shared_ptr<const appdef::AssetTable> assets = appdef::definition_of(app).asset_table;
    if (!assets) {
      return Error("the application definition holds no asset table");
    }
    Bridge& bridge = app.state<Bridge>();
    bridge.connect_pages(std::make_shared<AppPages>(app));
    const appdef::AppDefinition& definition = appdef::definition_of(app);
    add_app_commands(bridge, {.name = definition.product_name,
                              .version = definition.version,
                              .identifier = definition.identifier,
                              .bundle_type = appdef::recorded_installer_kind()});
    add_event_commands(bridge);
    add_resources_commands(bridge);
    add_path_commands(bridge, base_directories(app), current_folder());
    add_channel_commands(bridge);
    add_window_commands(bridge, app);
    add_webview_commands(bridge, app);

    app.add_window_event_listener(
        [&bridge](framework::Window& window, const framework::WindowEvent& event) {
          // Events without a lifecycle counterpart give an empty optional and are not passed on.
          if (std::optional<WindowLifecycleEvent> lifecycle = window_lifecycle_event(event)) {
            (void)bridge.services().events.emit_event_to(
                {.kind = EventTarget::Kind::window, .label = window.label()}, lifecycle->name,
                lifecycle->payload);
          }
        });

    app.serve_web_content(bridge_web_content(
        bridge, {.assets = assets, .freeze_prototype = definition.security.freeze_prototype}));
    return {};
  }
};

}  // namespace

std::unique_ptr<framework::Plugin> make_bridge_plugin() {
  return std::make_unique<BridgePlugin>();
}

}  // namespace parvane::bridge
