#include "platform/gtk/self_relaunch.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os.hpp"

namespace parvane::platform::gtk {

Result<void> relaunch_self() {
  Result<std::filesystem::path> executable = os::executable_path();
  if (!executable) {
    return executable.error();
  }
  Result<std::vector<std::string>> arguments = os::command_line();
  if (!arguments) {
    return arguments.error();
  }
  if (!arguments->empty()) {
    arguments->erase(arguments->begin());
  }
  std::error_code ignored;
  Result<os::Process> started = os::spawn_detached({
      .program = executable.value(),
      .arguments = std::move(arguments).value(),
      .working_directory = std::filesystem::current_path(ignored),
      .environment = os::current_environment(),
  });
  if (!started) {
    return started.error();
  }
  return {};
}

}  // namespace parvane::platform::gtk
