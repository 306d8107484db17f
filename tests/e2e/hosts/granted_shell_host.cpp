// The shell as it ships (its entry, assembly, setup step, server, instance lock and window), with
// one difference in its definition: the local server's pages in window "main" may call the
// process commands and the updater, as an application that grants its own server those commands
// would ship, so that a page can end the real shell by a restart or an installer hand-off.
// PARVANE_TEST_UPDATER_SETTINGS, when set, holds the updater's settings (JSON).
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "appdef/build_app_definition.hpp"
#include "appdef/permission_set.hpp"
#include "shell/entry.hpp"
#include "shell/setup_shell.hpp"

namespace {

namespace appdef = parvane::appdef;

appdef::GlobPattern pattern(const char* text) {
  return appdef::GlobPattern::compile(text).value();
}

appdef::AppDefinition build_definition() {
  appdef::AppDefinition definition = appdef::build_app_definition();
  appdef::PermissionSet permissions = *definition.permission_set;
  // The shipped grant for local pages in window "main", turned to the server's pages.
  appdef::CommandGrant server_pages = permissions.allowed.at("plugin:process|exit").front();
  server_pages.context.kind = appdef::OriginKind::remote;
  server_pages.context.remote_urls.emplace(pattern("http://127.0.0.1:*"));
  for (const char* key : {"plugin:process|exit", "plugin:process|restart", "plugin:updater|check",
                          "plugin:updater|download", "plugin:updater|install"}) {
    permissions.allowed[key].push_back(server_pages);
  }
  definition.permission_set = std::make_shared<const appdef::PermissionSet>(permissions);
  if (const char* updater = std::getenv("PARVANE_TEST_UPDATER_SETTINGS")) {
    definition.plugin_settings["updater"] = nlohmann::ordered_json::parse(updater);
  }
  return definition;
}

}  // namespace

int main() {
  parvane::shell::run_shell({
      .build_definition = build_definition,
      .setup = parvane::shell::setup_shell,
  });
}
