#include <windows.h>
// shellapi.h builds on the types of windows.h.
#include <shellapi.h>

#include "platform/default_handler_scheme.hpp"
#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {

Result<void> open_with_default_handler(std::string_view address) {
  if (!is_web_or_mail_address(address)) {
    return Error("not a web or mail address");
  }
  const std::wstring wide = win32::widen(address);
  const HINSTANCE result =
      ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Values above 32 mean success; the others are the old error codes of WinExec.
  if (reinterpret_cast<INT_PTR>(result) <= 32) {
    return last_os_error();
  }
  return {};
}

}  // namespace parvane::os
