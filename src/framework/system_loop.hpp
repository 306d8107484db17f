#pragma once

// The event loop of a backend as the application drives it: what every backend's loop shares
// (how its end is chosen, and what starts after it) over what each system does its own way
// (running, waking, posting). Callbacks into our code pass through guard_callback
// (framework/loop_guard.hpp).

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "framework/successor.hpp"

namespace parvane::framework {

// How the loop ended: the process's exit code, and what starts once the application has ended.
struct LoopEnd {
  int code = 0;
  std::optional<Successor> successor;
};

class SystemLoop {
 public:
  SystemLoop() = default;
  SystemLoop(const SystemLoop&) = delete;
  SystemLoop& operator=(const SystemLoop&) = delete;
  virtual ~SystemLoop() = default;

  // Runs `first` on this thread ahead of everything else the loop does, then the loop until a
  // stop request.
  virtual void run(const std::function<void()>& first) = 0;
  // Does the loop's work on this thread for `delay`, from inside one of its callbacks that has
  // to wait; the callback that waits is not run again meanwhile.
  virtual void pump_for(std::chrono::milliseconds delay) = 0;
  // Runs `task` once on the loop's thread, after what is already waiting. Any thread.
  virtual void post(std::function<void()> task) = 0;

  // Ends the loop with `end` unless an earlier request has already chosen the end; true when
  // this request chose it (a successor not chosen is dropped). Any thread; also before run().
  bool stop(LoopEnd end);
  // Ends the loop with kFatalExitCode, whatever was asked for before; a successor asked for is
  // kept but never started.
  void stop_after_fatal_error();
  // True once the end has been chosen. Any thread.
  bool stopping() const;
  // The end chosen, once run() has returned: code 0 and no successor when nothing asked. Kept
  // as long as the loop, so that a successor lives until the process ends.
  LoopEnd& chosen_end();

 protected:
  // Makes the running loop return, from any thread; a quit before run() ends the run at once.
  virtual void quit() = 0;

 private:
  mutable std::mutex mutex_;
  std::optional<LoopEnd> end_;
};

}  // namespace parvane::framework
