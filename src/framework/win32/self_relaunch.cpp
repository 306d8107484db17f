#include "framework/win32/self_relaunch.hpp"

#include <windows.h>
// shellapi.h builds on the types of windows.h.
#include <shellapi.h>

#include <string>
#include <vector>

#include "framework/relaunch_executable.hpp"
#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::framework::win32 {
namespace {

// The arguments as the process received them, split as the C runtime splits them.
std::vector<std::string> own_arguments() {
  int count = 0;
  LPWSTR* split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int index = 1; split != nullptr && index < count; ++index) {
    arguments.push_back(os::win32::to_wtf8(split[index]));
  }
  ::LocalFree(split);
  return arguments;
}

}  // namespace

Result<void> relaunch_self() {
  return relaunch_executable(own_arguments());
}

}  // namespace parvane::framework::win32
