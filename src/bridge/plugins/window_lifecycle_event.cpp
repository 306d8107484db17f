#include "bridge/plugins/window_plugins.hpp"
#include "bridge/role_names.hpp"

namespace parvane::bridge {
namespace {

Json size_json(const framework::PhysicalSize& size) {
  return {{"width", size.width}, {"height", size.height}};
}

Json position_json(const framework::PhysicalPosition& position) {
  return {{"x", position.x}, {"y", position.y}};
}

Json drag_payload(const framework::WindowEvent& event) {
  return {{"paths", event.paths}, {"position", position_json(event.position)}};
}

}  // namespace

std::optional<WindowLifecycleEvent> window_lifecycle_event(const framework::WindowEvent& event) {
  using Kind = framework::WindowEventKind;
  const auto named = [](std::string_view name, Json payload) {
    return WindowLifecycleEvent{std::string(names::kWindowEventPrefix) + std::string(name),
                                std::move(payload)};
  };
  switch (event.kind) {
    case Kind::created:
      return named("window-created", nullptr);
    case Kind::webview_created:
      return named("webview-created", nullptr);
    case Kind::resized:
      return named("resize", size_json(event.size));
    case Kind::moved:
      return named("move", position_json(event.position));
    case Kind::focused:
      return named("focus", nullptr);
    case Kind::blurred:
      return named("blur", nullptr);
    case Kind::theme_changed:
      return named("theme-changed", event.theme);
    // What pages are used to getting for these: the factor with the size it applies to, and the
    // files with where the pointer is. A drag taken away has nothing to say.
    case Kind::scale_changed:
      return named("scale-change",
                   Json{{"scaleFactor", event.scale_factor}, {"size", size_json(event.size)}});
    case Kind::drag_entered:
      return named("drag-enter", drag_payload(event));
    case Kind::drag_over:
      return named("drag-over", drag_payload(event));
    case Kind::drag_dropped:
      return named("drag-drop", drag_payload(event));
    case Kind::drag_left:
      return named("drag-leave", nullptr);
    // The window's own record keeps the zoom; pages see its effect on their size.
    case Kind::zoom_changed:
      return std::nullopt;
    case Kind::close_requested:
      return named("close-requested", nullptr);
    case Kind::destroyed:
      return named("destroyed", nullptr);
  }
  return std::nullopt;
}

}  // namespace parvane::bridge
