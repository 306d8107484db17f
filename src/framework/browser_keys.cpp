#include "framework/browser_keys.hpp"

#include <cmath>

#include "framework/page_zoom.hpp"

namespace parvane::framework {
namespace {

constexpr double kSameZoom = 0.001;

BrowserCommand zoom_to(double level) {
  return {.action = BrowserAction::zoom, .zoom_level = level};
}

// Control alone, or with Shift where a layout needs it for the key (plus is Shift+= on many).
BrowserCommand zoom_command(BrowserKey key, double current_zoom) {
  switch (key) {
    case BrowserKey::plus:
    case BrowserKey::equals:
    case BrowserKey::wheel_up:
      return zoom_to(next_zoom_step(current_zoom, true));
    case BrowserKey::minus:
    case BrowserKey::wheel_down:
      return zoom_to(next_zoom_step(current_zoom, false));
    case BrowserKey::zero:
      return zoom_to(kDefaultZoom);
    default:
      return {};
  }
}

}  // namespace

BrowserCommand browser_command(const BrowserInput& input, double current_zoom,
                               bool inspector_allowed) {
  if (input.alt) {
    return {};
  }
  const bool inspector_key = (input.key == BrowserKey::f12 && !input.control && !input.shift) ||
                             (input.key == BrowserKey::i && input.control && input.shift);
  if (inspector_key) {
    return inspector_allowed ? BrowserCommand{.action = BrowserAction::toggle_inspector}
                             : BrowserCommand{};
  }
  if (input.key == BrowserKey::f5 && !input.control && !input.shift) {
    return {.action = BrowserAction::reload};
  }
  if (input.key == BrowserKey::r && input.control) {
    return {.action = input.shift ? BrowserAction::reload_bypassing_cache : BrowserAction::reload};
  }
  if (!input.control) {
    return {};
  }
  BrowserCommand zoom = zoom_command(input.key, current_zoom);
  // A zoom key that changes nothing (at a limit, or 0 at the page's own size) is the page's.
  if (zoom.action == BrowserAction::zoom &&
      std::abs(zoom.zoom_level - valid_zoom_or_default(current_zoom)) < kSameZoom) {
    return {};
  }
  return zoom;
}

bool inspector_allowed(bool debug_build, const std::optional<std::string>& variable) {
  return debug_build || variable == "1";
}

}  // namespace parvane::framework
