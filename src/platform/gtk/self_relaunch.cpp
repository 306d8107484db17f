#include "platform/gtk/self_relaunch.hpp"

#include <string>
#include <vector>

#include "platform/os.hpp"
#include "platform/relaunch_executable.hpp"

namespace parvane::platform::gtk {
namespace {

// The arguments as the process received them, whatever main() did with its argv since.
Result<std::vector<std::string>> own_arguments() {
  Result<std::string> command_line = os::read_file("/proc/self/cmdline");
  if (!command_line) {
    return command_line.error();
  }
  std::vector<std::string> arguments;
  const std::string& text = command_line.value();
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = text.find('\0', begin);
    arguments.push_back(text.substr(begin, end - begin));
    begin = end == std::string::npos ? text.size() : end + 1;
  }
  if (!arguments.empty()) {
    arguments.erase(arguments.begin());
  }
  return arguments;
}

}  // namespace

Result<void> relaunch_self() {
  Result<std::vector<std::string>> arguments = own_arguments();
  if (!arguments) {
    return arguments.error();
  }
  return relaunch_executable(std::move(arguments).value());
}

}  // namespace parvane::platform::gtk
