#include <windows.h>
// shellapi.h builds on the types of windows.h.
#include <shellapi.h>

#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {

Result<void> shell_execute(const fs::path& program, const std::string& parameters) {
  const std::wstring wide_parameters = win32::from_wtf8(parameters);
  const HINSTANCE result =
      ::ShellExecuteW(nullptr, L"open", program.c_str(), wide_parameters.c_str(), nullptr, SW_SHOW);
  // Values above 32 mean success; the others are the old error codes of WinExec.
  if (reinterpret_cast<INT_PTR>(result) <= 32) {
    return last_os_error();
  }
  return {};
}

}  // namespace parvane::os
