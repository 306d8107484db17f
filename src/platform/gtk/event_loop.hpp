#pragma once

// The GLib main loop of the backend and its exit code, plus the one boundary every C callback
// into our code passes through.

#include <glib.h>

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/gtk/glib_ref.hpp"
#include "platform/panic.hpp"

namespace parvane::platform::gtk {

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
  // Runs `task` once on the loop's thread, at GLib `priority`. Any thread.
  void post(int priority, std::function<void()> task);

 private:
  void quit();

  GRef<GMainLoop, g_main_loop_unref> loop_;
  std::mutex mutex_;
  std::optional<int> exit_code_;
};

// The boundary between GLib and our code. A fatal error ends the loop with kFatalExitCode (the
// hook has already run where it was raised). Any other exception is a fault for the terminate
// handler to report: unwinding through GLib's C frames would be undefined.
template <class Body>
void guard_callback(EventLoop& loop, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const PanicUnwind&) {
    loop.stop_after_fatal_error();
  } catch (...) {
    std::terminate();
  }
}

}  // namespace parvane::platform::gtk
