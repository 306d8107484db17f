#pragma once

// The Win32 message loop of the backend. Window procedures of ours pass through guard_callback
// (framework/loop_guard.hpp).

#include <windows.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

#include "framework/loop_guard.hpp"
#include "framework/system_loop.hpp"

namespace parvane::framework::win32 {

class MessageLoop final : public SystemLoop {
 public:
  // Creates the hidden window that receives the tasks; on the thread that will run the loop.
  MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;
  ~MessageLoop() override;

  void run(const std::function<void()>& first) override;
  // The messages that arrive meanwhile are dispatched.
  void pump_for(std::chrono::milliseconds delay) override;
  void post(std::function<void()> task) override;

 private:
  void quit() override;
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_tasks();

  // A message-only window rather than thread messages: a modal loop (a message box, a window
  // being dragged) dispatches window messages but drops thread messages.
  HWND receiver_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace parvane::framework::win32
