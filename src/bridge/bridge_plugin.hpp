#pragma once

// Puts the bridge, held as managed state, on every web view of the application: the
// application origin and the command scheme, the message channel, the injected scripts, the
// built-in plug-ins and the window-lifecycle events. Register it before any plug-in that adds
// commands of its own, and manage the Bridge on the builder.

#include <memory>

#include "appdef/embedded_asset_table.hpp"
#include "platform/window_shell.hpp"

namespace parvane::bridge {

std::unique_ptr<platform::Plugin> make_bridge_plugin(appdef::AssetTable assets);

}  // namespace parvane::bridge
