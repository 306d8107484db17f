#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/os.hpp"
#include "platform/win32/wide.hpp"
#include "platform/windows_command_line.hpp"

namespace parvane::os {

Result<std::vector<std::string>> command_line() {
  int count = 0;
  LPWSTR* const words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) {
    return last_os_error();
  }
  std::vector<std::string> arguments;
  for (int index = 0; index < count; ++index) {
    // WTF-8, so that an argument with a lone surrogate reaches a successor unchanged.
    arguments.push_back(win32::to_wtf8(words[index]));
  }
  ::LocalFree(words);
  // Started again by an installer: the arguments this program had come back whole, in one.
  if (arguments.size() == 2) {
    if (std::optional<std::vector<std::string>> carried =
            decode_command_line_argument(arguments[1])) {
      carried->insert(carried->begin(), arguments[0]);
      return std::move(*carried);
    }
  }
  return arguments;
}

}  // namespace parvane::os
