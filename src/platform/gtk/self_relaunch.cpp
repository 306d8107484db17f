/*
 * Reads this process's command line and passes it on to relaunch_executable, returning the error
 * of whichever step fails.
 */
#include "platform/gtk/self_relaunch.hpp"

#include <string>
#include <vector>

#include "platform/os.hpp"
#include "platform/relaunch_executable.hpp"

namespace parvane::platform::gtk {

Result<void> relaunch_self() {
  Result<std::vector<std::string>> arguments = os::command_line();
  if (!arguments) {
    return arguments.error();
  }
  // Erasing begin() of an empty vector is undefined behaviour; {"app", "-v"} becomes {"-v"}.
  if (!arguments->empty()) {
    arguments->erase(arguments->begin());
  }
  return relaunch_executable(std::move(arguments).value());
}

}  // namespace parvane::platform::gtk
