#include <string>
#include <vector>

#include "platform/os.hpp"
#include "platform/windows_command_line.hpp"

namespace parvane::os {

// The parameters are read as a Windows program reads its command line, so that what an
// installer would be given can be checked here.
Result<void> shell_execute(const fs::path& program, const std::string& parameters) {
  Result<Process> started = spawn_detached({
      .program = program,
      .arguments = split_windows_command_line(parameters),
      .environment = current_environment(),
  });
  if (!started) {
    return started.error();
  }
  return {};
}

}  // namespace parvane::os
