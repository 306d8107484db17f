#include "framework/win32/message_loop.hpp"

namespace parvane::framework::win32 {
namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr UINT kQuit = WM_APP + 2;
constexpr const wchar_t* kReceiverClass = L"ParvaneTaskReceiver";

}  // namespace

MessageLoop::MessageLoop() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &MessageLoop::procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = kReceiverClass;
  // A second loop in the same process finds the class registered already.
  ::RegisterClassExW(&window_class);
  receiver_ = ::CreateWindowExW(0, kReceiverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                window_class.hInstance, this);
  if (receiver_ == nullptr) {
    panic("cannot create the message window of the event loop");
  }
}

MessageLoop::~MessageLoop() {
  ::DestroyWindow(receiver_);
}

void MessageLoop::run(const std::function<void()>& first) {
  // Before the loop takes any message: nothing may see the application before `first` has run.
  guard_callback(*this, first);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void MessageLoop::pump_for(std::chrono::milliseconds delay) {
  const ULONGLONG until = ::GetTickCount64() + static_cast<ULONGLONG>(delay.count());
  const auto left = [until] {
    const ULONGLONG now = ::GetTickCount64();
    return static_cast<DWORD>(now < until ? until - now : 0);
  };
  for (DWORD wait = left(); wait > 0; wait = left()) {
    ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // The end of the loop is for run() to see once the waiting callback returns; the rest
        // of the delay passes as a plain wait would.
        ::PostQuitMessage(static_cast<int>(message.wParam));
        ::Sleep(left());
        return;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

void MessageLoop::quit() {
  // Waits in the queue when the loop has not begun: run() then ends at once.
  ::PostMessageW(receiver_, kQuit, 0, 0);
}

void MessageLoop::post(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ::PostMessageW(receiver_, kRunTasks, 0, 0);
}

void MessageLoop::run_tasks() {
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    guard_callback(*this, task);
  }
}

LRESULT CALLBACK MessageLoop::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* loop = reinterpret_cast<MessageLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (loop != nullptr && message == kRunTasks) {
    loop->run_tasks();
    return 0;
  }
  if (message == kQuit) {
    // WM_QUIT belongs to the thread that runs the loop, which is this one.
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace parvane::framework::win32
