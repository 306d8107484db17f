#include "platform/os.hpp"

namespace parvane::os {

Result<std::vector<std::string>> command_line() {
  Result<std::string> text = read_file("/proc/self/cmdline");
  if (!text) {
    return text.error();
  }
  // Each argument ends with a NUL, the last one included.
  std::vector<std::string> arguments;
  const std::string& all = text.value();
  for (std::size_t begin = 0; begin < all.size();) {
    const std::size_t end = all.find('\0', begin);
    arguments.push_back(all.substr(begin, end - begin));
    begin = end == std::string::npos ? all.size() : end + 1;
  }
  return arguments;
}

}  // namespace parvane::os
