/*
 * Starts the application from its definition and lets later code read that definition back from
 * the running app's managed state.
 */
#include <utility>

#include "appdef/app_definition.hpp"

namespace parvane::appdef {

void run_app(framework::AppBuilder&& builder, AppDefinition definition) {
  // Filled before the definition is moved into the builder below; read afterwards, these fields
  // would be moved-from.
  framework::AppConfig config{
      .identity = {.identifier = definition.identifier,
                   .program_name = definition.package.crate_name,
                   .window_icons = definition.window_icons},
      .plugin_settings = definition.plugin_settings,
  };
  builder.manage<AppDefinition>(std::move(definition));
  std::move(builder).run(std::move(config));
}

const AppDefinition& definition_of(const framework::App& app) {
  return app.state<AppDefinition>();
}

}  // namespace parvane::appdef
