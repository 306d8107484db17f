#pragma once

// The browser basics users reach for in any window that shows a web page: reload, zoom and,
// for the application's makers, the web inspector. Every backend reports what was pressed as a
// BrowserInput and carries out the BrowserCommand it gets back; the rules live here, once.

#include <optional>
#include <string>

namespace parvane::framework {

// The keys the basics use, told apart only as far as they need; the wheel turned while a
// modifier is held counts as a key too. A backend reports the keypad's plus, minus and 0 as the
// main ones.
enum class BrowserKey { other, f5, f12, r, i, plus, equals, minus, zero, wheel_up, wheel_down };

struct BrowserInput {
  BrowserKey key = BrowserKey::other;
  bool control = false;
  bool shift = false;
  bool alt = false;
};

enum class BrowserAction {
  none,  // the page gets the key as usual
  reload,
  reload_bypassing_cache,
  zoom,  // the page's zoom becomes BrowserCommand::zoom_level
  toggle_inspector,
};

struct BrowserCommand {
  BrowserAction action = BrowserAction::none;
  double zoom_level = 1;  // with BrowserAction::zoom
};

// What `input` does to a page shown at `current_zoom`. The inspector keys do nothing unless
// `inspector_allowed`; zoom keys at a limit do nothing.
BrowserCommand browser_command(const BrowserInput& input, double current_zoom,
                               bool inspector_allowed);

// The environment variable with which a maker opens the inspector of a release build.
inline constexpr const char* kInspectorVariable = "PARVANE_INSPECTOR";

// A debug build always offers the inspector; a release build only when `variable` (the value
// of kInspectorVariable) is "1", so that users never come upon it by a stray key.
bool inspector_allowed(bool debug_build, const std::optional<std::string>& variable);

}  // namespace parvane::framework
