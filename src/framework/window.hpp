#pragma once

// Windows as the application sees them: their options, their events, their status, where a page
// may take them, and the Window interface every backend implements.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace parvane::framework {

class App;

enum class WindowEventKind {
  // The window and its web view exist; delivered once each, right after creation.
  created,
  webview_created,
  // The inner size or the outer position changed (physical pixels).
  resized,
  moved,
  focused,
  blurred,
  theme_changed,
  // The display's scale factor for the window changed (a move to another monitor, a changed
  // setting): the new factor and the inner size in physical pixels.
  scale_changed,
  // Files dragged from another program over the web view: they came in, moved over it, were
  // dropped on it (the web view itself never opens them), or were taken away again. The paths
  // and the pointer's position (physical pixels from the web view's top-left corner) with all
  // but the last.
  drag_entered,
  drag_over,
  drag_dropped,
  drag_left,
  // The user zoomed the page (the browser basics' keys or Ctrl with the wheel): the new level,
  // 1 for the page's own size.
  zoom_changed,
  // The user or the system asked the window to close; delivered before it is destroyed.
  close_requested,
  destroyed,
};

struct PhysicalSize {
  int width = 0;
  int height = 0;
};

struct PhysicalPosition {
  int x = 0;
  int y = 0;
};

struct WindowEvent {
  WindowEventKind kind;
  PhysicalSize size{};               // resized, scale_changed
  PhysicalPosition position{};       // moved, drag_entered, drag_over, drag_dropped
  std::string theme{};               // theme_changed: "light" or "dark"
  double scale_factor = 1;           // scale_changed
  std::vector<std::string> paths{};  // drag_entered, drag_over, drag_dropped; UTF-8
  double zoom_level = 1;             // zoom_changed
};

struct Monitor {
  std::string name;  // empty when the system does not say
  PhysicalPosition position;
  PhysicalSize size;
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1;
};

// A window as it is now. Positions are in the desktop's physical pixels; "inner" is the web
// view's area, "outer" the window with its frame.
struct WindowStatus {
  std::string title;
  PhysicalPosition inner_position;
  PhysicalPosition outer_position;
  PhysicalSize inner_size;
  PhysicalSize outer_size;
  double scale_factor = 1;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool focused = false;
  bool visible = false;
  bool decorated = true;
  bool resizable = true;
  bool always_on_top = false;
  bool enabled = true;
  bool closable = true;
  bool minimizable = true;
  bool maximizable = true;
  std::string theme;               // "light" or "dark"
  std::optional<Monitor> monitor;  // the one that shows most of the window
};

// A page's request to take its window somewhere, as the engine reports it: the top-level
// document's next address (a link, a form, a script, a redirect) or a new window it asks for.
struct NavigationRequest {
  std::string url;
  bool user_gesture = false;  // the user clicked or typed for it
  bool new_window = false;    // target=_blank or window.open
};
enum class NavigationAnswer {
  proceed,              // the window goes there (a new window is never made)
  load_in_this_window,  // a new window was asked for: the window itself goes there instead
  stop,                 // the window stays where it is
};
// Main thread. Decides, and does what else the answer needs (a hand-off, a log line).
using NavigationPolicy = std::function<NavigationAnswer(const NavigationRequest&)>;

// A place on the desktop in logical pixels, as windows are placed.
struct LogicalPosition {
  int x = 0;
  int y = 0;
};

struct WindowOptions {
  std::string label;
  std::string url;  // absolute URL of the first page
  // Runs in the top-level frame of every document, at document start, before the page's own
  // scripts; never in sub-frames.
  std::string initialization_script;
  std::string title;
  int inner_width = 800;  // logical pixels
  int inner_height = 600;
  // The window frame's top-left corner; unset: where the window manager puts it. A window
  // manager may place the window elsewhere all the same.
  std::optional<LogicalPosition> position;
  bool maximized = false;
  // The page's zoom level, 1 for its own size.
  double zoom_level = 1;
  // Asked before the top-level document is replaced and when the page asks for a new window;
  // unset: every navigation proceeds and no new window is made.
  NavigationPolicy navigation_policy;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual App& app() = 0;
  // Asks the window to close, exactly as the title bar's close button does.
  virtual void request_close() = 0;
  // Shows the window, raises it above the others and gives it the keyboard focus.
  virtual void present() = 0;
  // Destroys the window at once, without a close request: its page is gone when this returns.
  // Listeners still hear that it was destroyed.
  virtual void destroy() = 0;
  virtual WindowStatus status() const = 0;
  // The address of the document in its web view.
  virtual std::string url() const = 0;
  // Evaluates `script` in the web view's top-level frame; the result is dropped. Main thread;
  // evaluations run in the order they were asked for.
  virtual void eval_script(const std::string& script) = 0;
  virtual void toggle_maximize() = 0;
  // Opens the web inspector, or closes it when it is open.
  virtual void toggle_devtools() = 0;
};

}  // namespace parvane::framework
