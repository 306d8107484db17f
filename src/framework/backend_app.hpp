#pragma once

// What a backend adds to the application: its event loop and its windows, over the bookkeeping
// every backend shares.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/system_loop.hpp"

namespace parvane::framework {

// What a backend adds to App: the system's loop and its windows. The window list, the uniqueness
// of labels, the ends of the loop (an exit, a successor, the last window gone) and what follows
// them are the same for every backend and live here.
class BackendApp : public App {
 public:
  // Runs the loop; as it becomes ready, runs `setup` once on this thread before any window
  // exists. Returns the process's exit code: the code given to exit(), 0 when the last window
  // has gone or after a successor has started, kFatalExitCode after a fatal error in an event,
  // in `setup` or in an exit hook, or when a successor could not be started. Runs the exit hooks
  // before it returns, and before a successor starts.
  int run_event_loop(const SetupStep& setup);

  void pump_events_for(std::chrono::milliseconds delay) final { loop().pump_for(delay); }
  Result<Window*> create_window(const WindowOptions& options) final;
  std::size_t window_count() const final { return windows_.size(); }
  std::vector<Window*> windows() const final;
  void exit(int code) final { loop().stop({.code = code}); }
  bool exit_and_start(Successor successor) final;
  bool ending() const final { return loop().stopping(); }
  void dispatch(std::function<void()> task) final { loop().post(std::move(task)); }

  // For the backend's windows, as their system reports them.
  void window_close_requested(Window& window);
  void window_changed(Window& window, const WindowEvent& event);
  // Once `window` is gone: its listeners hear so, then it is deleted, and with no window left
  // the loop ends with 0.
  void window_destroyed(Window& window);

 protected:
  using App::App;

  // The system's loop, made by the backend with the application.
  virtual SystemLoop& loop() = 0;
  const SystemLoop& loop() const { return const_cast<BackendApp*>(this)->loop(); }
  // Readies the window system for the first window; afterwards the outcome of that first time.
  virtual Result<void> window_system() = 0;
  // Makes and shows the system's window for `options`, whose label is free.
  virtual Result<std::unique_ptr<Window>> open_window(const WindowOptions& options) = 0;

 private:
  // After the loop has ended: the exit hooks, then the windows and the successor, if any.
  int finish_event_loop();
  // Takes every window off the screen before a successor starts: an installer may wait on the
  // user (an elevation prompt), who must not go on using a copy that is ending.
  void destroy_windows();

  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
};

// Implemented by the backend: creates the application (no window yet).
Result<std::unique_ptr<BackendApp>> create_backend_app(AppParts parts);

}  // namespace parvane::framework
