#include <windows.h>

#include <mutex>
#include <set>

#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {
namespace {

// The threads whose boxes are up; a box is the only top-level window such a thread owns.
std::mutex g_mutex;
std::set<DWORD> g_threads;
bool g_closing = false;

BOOL CALLBACK close_window(HWND window, LPARAM) {
  // A box with only an OK button takes a close as OK.
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

// No owner window: the box must work before any window exists and from any thread, and a
// modal box of its own keeps working while the event loop is blocked.
void show_error_message_box(std::string_view caption, std::string_view text) {
  const std::wstring wide_caption = win32::widen(caption);
  const std::wstring wide_text = win32::widen(text);
  const DWORD thread = ::GetCurrentThreadId();
  {
    const std::lock_guard lock(g_mutex);
    if (g_closing) {
      return;
    }
    g_threads.insert(thread);
  }
  ::MessageBoxW(nullptr, wide_text.c_str(), wide_caption.c_str(), MB_OK | MB_ICONERROR);
  const std::lock_guard lock(g_mutex);
  g_threads.erase(thread);
}

void close_message_boxes() {
  const std::lock_guard lock(g_mutex);
  g_closing = true;
  for (const DWORD thread : g_threads) {
    ::EnumThreadWindows(thread, close_window, 0);
  }
}

}  // namespace parvane::os
