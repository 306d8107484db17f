/*
 * Registers the "window" and "webview" commands on the bridge's router, with handlers that answer
 * at once from the running application. A command about one window first resolves it through
 * target_window, then reads its WindowStatus or acts on it, and the json_of overloads turn the
 * framework's values into the reply. Commands about the whole application, such as the monitor
 * list, skip that lookup. Handlers hold a reference to the App and cache nothing, so the App must
 * outlive them and each reply reflects the moment of the call.
 */
#include <functional>

#include "bridge/arguments.hpp"
#include "bridge/plugins/window_plugins.hpp"
#include "bridge/role_names.hpp"

namespace parvane::bridge {
namespace {

using framework::App;
using framework::Monitor;
using framework::PhysicalPosition;
using framework::PhysicalSize;
using framework::Window;
using framework::WindowStatus;

// An initializer list whose elements are all pairs starting with a string becomes a JSON object,
// so this yields named members and not nested arrays.
Json json_of(const PhysicalPosition& position) {
  return {{"x", position.x}, {"y", position.y}};
}

Json json_of(const PhysicalSize& size) {
  return {{"width", size.width}, {"height", size.height}};
}

// The name member is always present: a monitor without a name gets null, not an empty string.
Json json_of(const Monitor& monitor) {
  return {
      {"name", monitor.name.empty() ? Json(nullptr) : Json(monitor.name)},
      {"position", json_of(monitor.position)},
      {"size", json_of(monitor.size)},
      {"workArea",
       {{"position", json_of(monitor.work_area_position)},
        {"size", json_of(monitor.work_area_size)}}},
      {"scaleFactor", monitor.scale_factor},
  };
}

// Having no monitor is a normal answer, sent as null. The dereferenced value matches the Monitor
// overload exactly, so this does not call itself.
Json json_of(const std::optional<Monitor>& monitor) {
  return monitor ? json_of(*monitor) : Json(nullptr);
}

// The window a command is about: the one named by its `label` argument, else the caller's.
Result<Window*> target_window(const Invocation& call, App& app) {
  // Leaving the label out is fine, but a failure to read it ends the command here and does not
  // fall back to the caller's window.
  PARVANE_TRY_ASSIGN(const std::optional<std::string> label,
                     optional_argument<std::string>(call, "label"));
  // A call from window "main" without a label looks up "main"; with label "settings" it looks up
  // "settings". Either window may be gone by now, so the null check serves both cases.
  Window* window = app.find_window(label.value_or(call.sender.window_label));
  if (window == nullptr) {
    return Error("window not found");
  }
  return window;
}

using StatusQuery = std::function<Json(const WindowStatus&)>;

}  // namespace

void add_window_commands(Bridge& bridge, App& app) {
  CommandRouter& commands = bridge.commands();
  // Registers one read-only query. The handler outlives this function, so it keeps its own copy of
  // `answer`; it reads the status anew on every call.
  const auto query = [&](std::string_view command, StatusQuery answer) {
    commands.add_immediate("window", command,
                           [&app, answer](const Invocation& call) -> Result<Reply> {
                             PARVANE_TRY_ASSIGN(Window * window, target_window(call, app));
                             return Reply(answer(window->status()));
                           });
  };
  query("title", [](const WindowStatus& s) { return Json(s.title); });
  query("inner_size", [](const WindowStatus& s) { return json_of(s.inner_size); });
  query("outer_size", [](const WindowStatus& s) { return json_of(s.outer_size); });
  query("inner_position", [](const WindowStatus& s) { return json_of(s.inner_position); });
  query("outer_position", [](const WindowStatus& s) { return json_of(s.outer_position); });
  query("scale_factor", [](const WindowStatus& s) { return Json(s.scale_factor); });
  query("theme", [](const WindowStatus& s) { return Json(s.theme); });
  query("current_monitor", [](const WindowStatus& s) { return json_of(s.monitor); });
  query("is_maximized", [](const WindowStatus& s) { return Json(s.maximized); });
  query("is_minimized", [](const WindowStatus& s) { return Json(s.minimized); });
  query("is_fullscreen", [](const WindowStatus& s) { return Json(s.fullscreen); });
  query("is_focused", [](const WindowStatus& s) { return Json(s.focused); });
  query("is_visible", [](const WindowStatus& s) { return Json(s.visible); });
  query("is_decorated", [](const WindowStatus& s) { return Json(s.decorated); });
  query("is_resizable", [](const WindowStatus& s) { return Json(s.resizable); });
  query("is_always_on_top", [](const WindowStatus& s) { return Json(s.always_on_top); });
  query("is_enabled", [](const WindowStatus& s) { return Json(s.enabled); });
  query("is_closable", [](const WindowStatus& s) { return Json(s.closable); });
  query("is_minimizable", [](const WindowStatus& s) { return Json(s.minimizable); });
  query("is_maximizable", [](const WindowStatus& s) { return Json(s.maximizable); });
  // Names of the mobile platforms' scenes and activities; desktops have none.
  query("activity_name", [](const WindowStatus&) { return Json(nullptr); });
  // The window lookup still runs before this answer, so an unknown label gives an error and not
  // null.
  query("scene_identifier", [](const WindowStatus&) { return Json(nullptr); });

  commands.add_immediate("window", "get_all_windows", [&app](const Invocation&) -> Result<Reply> {
    // Starts as an explicit array because a default Json is null: with no window open the page
    // gets [] and can still iterate over it.
    Json labels = Json::array();
    for (Window* window : app.windows()) {
      labels.push_back(window->label());
    }
    return Reply(labels);
  });
  commands.add_immediate("window", "available_monitors",
                         [&app](const Invocation&) -> Result<Reply> {
                           Json monitors = Json::array();
                           for (const Monitor& monitor : app.monitors()) {
                             monitors.push_back(json_of(monitor));
                           }
                           return Reply(monitors);
                         });
  commands.add_immediate("window", "primary_monitor", [&app](const Invocation&) -> Result<Reply> {
    return Reply(json_of(app.primary_monitor()));
  });
  commands.add_immediate("window", "cursor_position", [&app](const Invocation&) -> Result<Reply> {
    const std::optional<PhysicalPosition> position = app.cursor_position();
    // Unlike a missing monitor, an unknown pointer position is reported as an error, so a page
    // never receives null where it expects coordinates.
    if (!position) {
      return Error("the pointer's position is unknown");
    }
    return Reply(json_of(*position));
  });
  commands.add_immediate(
      "window", "monitor_from_point", [&app](const Invocation& call) -> Result<Reply> {
        PARVANE_TRY_ASSIGN(const double x, required_argument<double>(call, "x"));
        PARVANE_TRY_ASSIGN(const double y, required_argument<double>(call, "y"));
        for (const Monitor& monitor : app.monitors()) {
          // The left and top edges belong to the monitor, the right and bottom ones do not, so a
          // point on a shared edge matches one monitor. With monitors at x 0 and x 1920, both 1920
          // wide, x = 1920 fails the first test and passes the second. Where monitors overlap, the
          // first in the application's order wins.
          if (x >= monitor.position.x && x < monitor.position.x + monitor.size.width &&
              y >= monitor.position.y && y < monitor.position.y + monitor.size.height) {
            return Reply(json_of(monitor));
          }
        }
        // A point outside every monitor is a successful null, not an error.
        return Reply(Json(nullptr));
      });
  commands.add_immediate("window", "internal_toggle_maximize",
                         [&app](const Invocation& call) -> Result<Reply> {
                           PARVANE_TRY_ASSIGN(Window * window, target_window(call, app));
                           // A window that cannot be resized is left as it is, and the page still
                           // gets the same null success.
                           if (window->status().resizable) {
                             window->toggle_maximize();
                           }
                           return Reply(Json(nullptr));
                         });
}

void add_webview_commands(Bridge& bridge, App& app) {
  CommandRouter& commands = bridge.commands();
  // One web view per window, labelled like it, filling its inner area.
  commands.add_immediate("webview", "get_all_webviews", [&app](const Invocation&) -> Result<Reply> {
    Json webviews = Json::array();
    for (Window* window : app.windows()) {
      // Since `webviews` is an array, this list is appended as one object with two members. Both
      // carry the same label.
      webviews.push_back({{"windowLabel", window->label()}, {"label", window->label()}});
    }
    return Reply(webviews);
  });
  commands.add_immediate("webview", "webview_position",
                         [&app](const Invocation& call) -> Result<Reply> {
                           // The web view fills the window: it sits at the inner area's origin.
                           PARVANE_TRY(target_window(call, app));
                           // The window itself is not needed for the answer; the lookup is there
                           // so that an unknown label fails.
                           return Reply(json_of(PhysicalPosition{}));
                         });
  commands.add_immediate("webview", "webview_size",
                         [&app](const Invocation& call) -> Result<Reply> {
                           PARVANE_TRY_ASSIGN(Window * window, target_window(call, app));
                           // The same value the window's inner_size query gives, since the web
                           // view covers the whole inner area.
                           return Reply(json_of(window->status().inner_size));
                         });
  commands.add_immediate("webview", "internal_toggle_devtools",
                         [&app](const Invocation& call) -> Result<Reply> {
                           PARVANE_TRY_ASSIGN(Window * window, target_window(call, app));
                           window->toggle_devtools();
                           return Reply(Json(nullptr));
                         });
}

}  // namespace parvane::bridge
