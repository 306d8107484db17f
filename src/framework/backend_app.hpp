#pragma once

// What a backend adds to the application: its event loop and its windows, over the bookkeeping
// every backend shares.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app.hpp"

namespace parvane::framework {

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

}  // namespace parvane::framework
