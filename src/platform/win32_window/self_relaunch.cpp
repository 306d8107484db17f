#include "platform/win32_window/self_relaunch.hpp"

#include <windows.h>
// shellapi.h builds on the types of windows.h.
#include <shellapi.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::platform::win32 {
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
  Result<std::filesystem::path> executable = os::executable_path();
  if (!executable) {
    return executable.error();
  }
  std::error_code ignored;
  Result<os::Process> started = os::spawn_detached({
      .program = executable.value(),
      .arguments = own_arguments(),
      .working_directory = std::filesystem::current_path(ignored),
      .environment = os::current_environment(),
  });
  if (!started) {
    return started.error();
  }
  return {};
}

}  // namespace parvane::platform::win32
