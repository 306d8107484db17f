#pragma once

// The Win32 message loop of the backend and its exit code. Window procedures of ours pass
// through guard_callback (framework/loop_guard.hpp).

#include <windows.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "framework/loop_guard.hpp"
#include "platform/panic.hpp"

namespace parvane::framework::win32 {

class MessageLoop {
 public:
  // Creates the hidden window that receives the tasks; on the thread that will run the loop.
  MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;
  ~MessageLoop();

  // Runs until a stop request and returns the code it chose.
  int run();
  // Ends the loop with `code` unless an earlier request has already chosen the code; true when
  // this request chose it. Any thread; also before run().
  bool stop(int code);
  // Ends the loop with kFatalExitCode, whatever was asked for before.
  void stop_after_fatal_error();
  // Does the loop's work on this thread for `delay`, from inside one of its callbacks that has
  // to wait: the messages that arrive meanwhile are dispatched.
  void pump_for(std::chrono::milliseconds delay);
  // Runs `task` once on the loop's thread, after the messages already waiting. Any thread.
  void post(std::function<void()> task);

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_tasks();

  // A message-only window rather than thread messages: a modal loop (a message box, a window
  // being dragged) dispatches window messages but drops thread messages.
  HWND receiver_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> exit_code_;
};

}  // namespace parvane::framework::win32
