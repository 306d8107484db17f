#include <windows.h>

#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {

// No owner window: the box must work before any window exists and from any thread, and a
// modal box of its own keeps working while the event loop is blocked.
void show_error_message_box(std::string_view caption, std::string_view text) {
  const std::wstring wide_caption = win32::widen(caption);
  const std::wstring wide_text = win32::widen(text);
  ::MessageBoxW(nullptr, wide_text.c_str(), wide_caption.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace parvane::os
