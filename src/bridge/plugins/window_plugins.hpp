#pragma once

// The window and web-view commands, answered from the application's real windows, and the
// window-lifecycle events. They use only the framework's interface, so every backend shares
// them.

#include "bridge/bridge.hpp"
#include "framework/app.hpp"

namespace parvane::bridge {

void add_window_commands(Bridge& bridge, framework::App& app);
void add_webview_commands(Bridge& bridge, framework::App& app);

// The event name and payload a page hears for `event`, or nothing for kinds pages do not hear.
struct WindowLifecycleEvent {
  std::string name;  // the window-event prefix + "resize", "move", ...
  Json payload;
};
std::optional<WindowLifecycleEvent> window_lifecycle_event(const framework::WindowEvent& event);

}  // namespace parvane::bridge
