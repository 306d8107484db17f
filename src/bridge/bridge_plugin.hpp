#pragma once

// Puts the bridge, held as managed state, on every web view of the application: the
// application origin and the command scheme, the message channel, the injected scripts, the
// built-in plug-ins and the window-lifecycle events. Register it before any plug-in that adds
// commands of its own, and manage the Bridge on the builder. The application origin serves the
// asset table of the application's definition.

#include <memory>

#include "framework/plugin.hpp"

namespace parvane::bridge {

std::unique_ptr<framework::Plugin> make_bridge_plugin();

}  // namespace parvane::bridge
