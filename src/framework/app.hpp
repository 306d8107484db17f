#pragma once

// The running application as plug-ins, the setup step and listeners see it: its managed state,
// its folders, its windows and event loop, and what its web views carry. A backend implements
// the rest (backend_app.hpp); the builder makes one (app_builder.hpp).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/rgba_image.hpp"
#include "framework/state_registry.hpp"
#include "framework/successor.hpp"
#include "framework/web_content.hpp"
#include "framework/window.hpp"
#include "platform/result.hpp"

namespace parvane::framework {

using SetupStep = std::function<Result<void>(App&)>;
using WindowEventListener = std::function<void(Window&, const WindowEvent&)>;
// Runs on the main thread once the event loop has ended, however it ended: before the windows go
// and a successor (a restart, an installer) starts, and before this process exits.
using ExitHook = std::function<void(App&)>;

// Who the application is, as far as the framework needs to know.
struct AppIdentity {
  // Names the application's data folder.
  std::string identifier;
  // The name desktops know the application's program and windows by (its launcher's name);
  // empty: the executable's.
  std::string program_name;
  // The icon of every window, at the sizes desktops pick from (smallest first); none: the system's.
  std::vector<RgbaImage> window_icons;
};

// What the builder hands to a backend.
struct AppParts {
  AppIdentity identity;
  StateRegistry states;
  std::vector<WindowEventListener> listeners;
  std::vector<ExitHook> exit_hooks;
};

class App {
 public:
  virtual ~App() = default;

  const std::string& identifier() const { return identity_.identifier; }
  const std::string& program_name() const { return identity_.program_name; }
  // The icon of every window, at the sizes desktops pick from (smallest first); none: the system's.
  const std::vector<RgbaImage>& window_icons() const { return identity_.window_icons; }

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
  // Ends the event loop; the process then exits with `code`. Any thread.
  virtual void exit(int code) = 0;
  // Ends the application and then starts `successor`: the loop ends, the exit hooks run on the
  // main thread, the windows go, the successor starts and the process exits with 0. A successor
  // the system refuses to start is a fatal error of the ending (the crash hook, exit code
  // kFatalExitCode). False, and `successor` is dropped, when the end has been chosen already.
  // Any thread.
  virtual bool exit_and_start(Successor successor) = 0;
  // Ends the application and starts the executable anew, as exit_and_start does.
  void restart() { exit_and_start(restarted_self()); }
  // True once the end of the loop has been chosen (an exit, a successor, a fatal error), for
  // work that blocks the main thread (the setup step) to give up early. Any thread.
  virtual bool ending() const = 0;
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
      : identity_(std::move(parts.identity)),
        states_(std::move(parts.states)),
        listeners_(std::move(parts.listeners)),
        exit_hooks_(std::move(parts.exit_hooks)) {}

  // For the backend: delivers `event` to every listener in the order they were added.
  void emit_window_event(Window& window, const WindowEvent& event);
  // For the backend: runs the exit hooks, once the loop has ended.
  void run_exit_hooks();

 private:
  AppIdentity identity_;
  StateRegistry states_;
  std::vector<WindowEventListener> listeners_;
  std::vector<ExitHook> exit_hooks_;
  WebContentHandlers web_content_;
  std::atomic<bool> quit_requested_{false};
};

// The message of the fatal error that follows a failed setup step.
std::string setup_failure_message(const Error& error);

}  // namespace parvane::framework
