/*
 * Feeds the process's own command line, less its first entry, to relaunch_executable.
 */
#include "framework/gtk/self_relaunch.hpp"

#include <string>
#include <vector>

#include "framework/relaunch_executable.hpp"
#include "platform/os.hpp"

namespace parvane::framework::gtk {

Result<void> relaunch_self() {
  Result<std::vector<std::string>> arguments = os::command_line();
  if (!arguments) {
    return arguments.error();
  }
  // Erasing begin() of an empty vector is undefined, so an empty list passes through.
  if (!arguments->empty()) {
    arguments->erase(arguments->begin());
  }
  return relaunch_executable(std::move(arguments).value());
}

}  // namespace parvane::framework::gtk
