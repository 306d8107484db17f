#include "framework/successor.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/os.hpp"

namespace parvane::framework {

Successor restarted_self() {
  return {
      .name = "the restarted program",
      .start = []() -> Result<void> {
        // Read when it starts: the arguments as the system started this process, an
        // installer's carried command line already unpacked.
        PARVANE_TRY_ASSIGN(std::vector<std::string> arguments, os::command_line());
        if (!arguments.empty()) {
          arguments.erase(arguments.begin());
        }
        PARVANE_TRY_ASSIGN(const std::filesystem::path executable, os::executable_path());
        std::error_code ignored;
        Result<os::Process> started = os::spawn_detached({
            .program = executable,
            .arguments = std::move(arguments),
            .working_directory = std::filesystem::current_path(ignored),
            .environment = os::current_environment(),
        });
        if (!started) {
          return started.error();
        }
        return {};
      },
  };
}

}  // namespace parvane::framework
