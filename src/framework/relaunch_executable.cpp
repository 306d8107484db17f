#include "framework/relaunch_executable.hpp"

#include <filesystem>
#include <system_error>

#include "platform/os.hpp"

namespace parvane::framework {

Result<void> relaunch_executable(std::vector<std::string> arguments) {
  Result<std::filesystem::path> executable = os::executable_path();
  if (!executable) {
    return executable.error();
  }
  std::error_code ignored;
  Result<os::Process> started = os::spawn_detached({
      .program = executable.value(),
      .arguments = std::move(arguments),
      .working_directory = std::filesystem::current_path(ignored),
      .environment = os::current_environment(),
  });
  if (!started) {
    return started.error();
  }
  return {};
}

}  // namespace parvane::framework
