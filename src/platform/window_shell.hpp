#pragma once

// The window shell: application builder with plug-ins, managed state, the setup step,
// window-event listeners, the event loop and windows with their web views. The backend in gtk/
// implements BackendApp; everything that does not depend on the backend lives here and in
// window_shell.cpp, once.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/app_definition.hpp"
#include "platform/panic.hpp"
#include "platform/result.hpp"
#include "platform/type_name.hpp"
#include "platform/web_content.hpp"

namespace parvane::platform {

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

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  // Receives the member of the definition's plug-in settings under name() (null when there is
  // none) while the application is built. An error refuses the settings and stops the build.
  virtual Result<void> initialize(App& app, const nlohmann::ordered_json& settings) = 0;
};

// One value per type, alive as long as the application.
class StateRegistry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> value) {
    if (!values_.emplace(std::type_index(typeid(T)), std::move(value)).second) {
      panic("state for type `" + std::string(type_name<T>()) + "` is already managed");
    }
  }

  template <class T>
  T& get() const {
    const auto found = values_.find(std::type_index(typeid(T)));
    if (found == values_.end()) {
      panic("state not managed for type `" + std::string(type_name<T>()) +
            "`; call manage() before using it");
    }
    return *static_cast<T*>(found->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

using SetupStep = std::function<Result<void>(App&)>;
using WindowEventListener = std::function<void(Window&, const WindowEvent&)>;
// Runs on the main thread once the event loop has ended, however it ended, before a restart
// starts the new process and before this one exits.
using ExitHook = std::function<void(App&)>;

// What the builder hands to a backend.
struct AppParts {
  AppDefinition definition;
  StateRegistry states;
  std::vector<WindowEventListener> listeners;
  std::vector<ExitHook> exit_hooks;
};

class App {
 public:
  virtual ~App() = default;

  const AppDefinition& definition() const { return definition_; }

  template <class T>
  T& state() const {
    return states_.get<T>();
  }

  // Path resolver. The resource folder is the folder of the running executable; nullopt when
  // the system cannot tell.
  std::optional<std::filesystem::path> resource_dir() const;
  // The roaming application-data folder joined with the identifier; "unknown path" when the
  // system has no such folder.
  Result<std::filesystem::path> app_data_dir() const;

  // Readies the window system ahead of the first window, so that a caller with other slow work
  // to wait for (a server coming up) can overlap the two. Optional: create_window does whatever
  // is still missing, and reports what fails. Main thread only.
  virtual void prepare_windows() = 0;
  // Lets the event loop do its work on this thread for `delay`, for a step on the main thread
  // that waits for something else (the setup step, while the server starts): the window system
  // readied by prepare_windows gets on meanwhile, and dispatched tasks run. An exit asked for
  // meanwhile ends the loop once the step returns. Main thread only.
  virtual void pump_events_for(std::chrono::milliseconds delay) = 0;
  virtual Result<Window*> create_window(const WindowOptions& options) = 0;
  // Lets go of what pages stored (localStorage, IndexedDB, caches of scripts) under any origin
  // but `origins` ("http://127.0.0.1:<port>" forms) in the web view's storage in the app data
  // folder. Cookies, kept by host, stay. Call it before a web view shows any of those origins.
  // What cannot be told apart safely is left alone. Main thread only.
  virtual Result<void> keep_web_storage_of(const std::vector<std::string>& origins) = 0;
  // Whether the web views keep what pages store in the app data folder; the error says why not,
  // and pages then keep it for this start only. Known once prepare_windows or the first
  // create_window has run; no error before. Main thread only.
  virtual Result<void> web_storage_status() const { return {}; }
  virtual std::size_t window_count() const = 0;
  // The open windows, in label order.
  virtual std::vector<Window*> windows() const = 0;
  // Ends the event loop; the process then exits with `code`.
  virtual void exit(int code) = 0;
  // Ends the event loop, starts the executable anew and exits with 0.
  virtual void restart() = 0;
  // Runs `task` on the main thread, from any thread.
  virtual void dispatch(std::function<void()> task) = 0;
  virtual std::vector<Monitor> monitors() const = 0;
  virtual std::optional<Monitor> primary_monitor() const = 0;
  virtual std::optional<PhysicalPosition> cursor_position() const = 0;

  // The open window labelled `label`, or null. Main thread.
  Window* find_window(std::string_view label) const;
  // Evaluates `script` in the web view labelled `label`, after every script asked for earlier;
  // nothing happens when it has gone. Any thread.
  void eval_in_page(std::string_view label, std::string script);

  // For plug-ins while the application is built, before any window exists: the schemes,
  // message handler and scripts of every web view.
  void serve_web_content(WebContentHandlers handlers);
  const WebContentHandlers& web_content() const { return web_content_; }
  // For plug-ins while the application is built: one more window-event listener, after those
  // the builder was given.
  void add_window_event_listener(WindowEventListener listener);

  // Asks the application to end as a user closing it would: every window gets a close request,
  // and with no window open the loop ends with 0. Any thread; the system's polite termination
  // signals arrive here.
  void request_quit();
  // True once request_quit() has been called; for work that blocks the main thread (the setup
  // step) to give up early.
  bool quit_requested() const { return quit_requested_.load(); }

 protected:
  explicit App(AppParts parts)
      : definition_(std::move(parts.definition)),
        states_(std::move(parts.states)),
        listeners_(std::move(parts.listeners)),
        exit_hooks_(std::move(parts.exit_hooks)) {}

  // For the backend: delivers `event` to every listener in the order they were added.
  void emit_window_event(Window& window, const WindowEvent& event);
  // For the backend: runs the exit hooks, once the loop has ended.
  void run_exit_hooks();

 private:
  AppDefinition definition_;
  StateRegistry states_;
  std::vector<WindowEventListener> listeners_;
  std::vector<ExitHook> exit_hooks_;
  WebContentHandlers web_content_;
  std::atomic<bool> quit_requested_{false};
};

// What a backend adds to App: its event loop and its windows. The window list, the uniqueness of
// labels and the end of the loop with the last window are the same for every backend and live
// here.
class BackendApp : public App {
 public:
  // Runs the loop; as it becomes ready, runs `setup` once on this thread before any window
  // exists. Returns the loop's exit code: the code given to exit(), 0 when the last window has
  // gone or after restart(), kFatalExitCode after a fatal error in an event or in `setup`. Runs
  // the exit hooks before it returns (and before a restart starts the new process).
  virtual int run_event_loop(const SetupStep& setup) = 0;

  std::size_t window_count() const final { return windows_.size(); }
  std::vector<Window*> windows() const final;

 protected:
  using App::App;

  // For the backend: an error when a window with `label` is open already.
  Result<void> check_label_free(const std::string& label) const;
  // For the backend: keeps `window` (its label checked first) until it is destroyed.
  Window& add_window(std::unique_ptr<Window> window);
  // For the backend, once `window` is gone: its listeners hear so, then it is deleted, and with
  // no window left the loop ends with 0.
  void forget_window(Window& window);
  // For the backend, once its loop has ended with `code`: runs the exit hooks, then, when the
  // loop ended for a restart, starts the successor with `relaunch`. What run_event_loop returns.
  int finish_event_loop(int code, bool restarting, const std::function<Result<void>()>& relaunch);

 private:
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
};

// Implemented by the backend: creates the application (no window yet).
Result<std::unique_ptr<BackendApp>> create_backend_app(AppParts parts);

// The message of the fatal error that follows a failed setup step.
std::string setup_failure_message(const Error& error);

class AppBuilder {
 public:
  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  // A second value of the same type is a fatal error naming the type.
  template <class T, class... Args>
  AppBuilder& manage(Args&&... arguments) {
    states_.manage(std::make_shared<T>(std::forward<Args>(arguments)...));
    return *this;
  }
  AppBuilder& setup(SetupStep step);
  AppBuilder& on_window_event(WindowEventListener listener);
  AppBuilder& on_exit(ExitHook hook);

  // Builds the application from `definition` (each plug-in receiving its settings) and runs its
  // event loop. Never returns: the process ends with the loop's exit code. A failed build is a
  // fatal error.
  [[noreturn]] void run(AppDefinition definition) &&;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  StateRegistry states_;
  SetupStep setup_;
  std::vector<WindowEventListener> listeners_;
  std::vector<ExitHook> exit_hooks_;
};

}  // namespace parvane::platform
