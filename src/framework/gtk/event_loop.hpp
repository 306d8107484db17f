#pragma once

// The GLib main loop of the backend and its exit code. Callbacks into our code pass through
// guard_callback (framework/loop_guard.hpp).

#include <glib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "framework/gtk/glib_ref.hpp"
#include "framework/loop_guard.hpp"
#include "platform/panic.hpp"

namespace parvane::framework::gtk {

class EventLoop {
 public:
  EventLoop();

  // Runs until a stop request and returns the code it chose.
  int run();
  // Ends the loop with `code` unless an earlier request has already chosen the code; true when
  // this request chose it. Any thread; also before run().
  bool stop(int code);
  // Ends the loop with kFatalExitCode, whatever was asked for before.
  void stop_after_fatal_error();
  // Does the loop's work on this thread for `delay`, from inside one of its callbacks that has
  // to wait: GLib dispatches the other sources meanwhile, never the callback that waits.
  void pump_for(std::chrono::milliseconds delay);
  // Runs `task` once on the loop's thread, at GLib `priority`. Any thread.
  void post(int priority, std::function<void()> task);

 private:
  void quit();

  GRef<GMainLoop, g_main_loop_unref> loop_;
  std::mutex mutex_;
  std::optional<int> exit_code_;
};

}  // namespace parvane::framework::gtk
