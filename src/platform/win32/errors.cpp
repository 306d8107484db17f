#include <windows.h>

#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {

std::string os_error_text(int code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message;
  if (length == 0 || buffer == nullptr) {
    message = "Unknown error";
  } else {
    // System messages end with a line break (CR LF), which has no place inside a log line.
    std::wstring_view wide(buffer, length);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
      wide.remove_suffix(1);
    }
    message = win32::narrow(wide);
  }
  if (buffer != nullptr) {
    ::LocalFree(buffer);
  }
  return message + " (os error " + std::to_string(code) + ")";
}

Error last_os_error() {
  return Error(os_error_text(static_cast<int>(::GetLastError())));
}

}  // namespace parvane::os
