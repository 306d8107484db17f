/*
 * Reads the process environment on POSIX, one variable by name or all of them as pairs, and
 * compares names byte for byte, so "Path" and "PATH" differ.
 */
#include <cstdlib>
#include <cstring>

#include "platform/os.hpp"
#include "platform/text.hpp"

extern char** environ;

namespace parvane::os {

std::optional<std::string> env_var(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // A value that is not UTF-8 gives the same answer as an unset variable.
  if (value == nullptr || !text::is_valid_utf8(value)) {
    return std::nullopt;
  }
  return std::string(value);
}

Environment current_environment() {
  Environment environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view pair(*entry);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    // Cut at the first '=': "A=b=c" gives "A" and "b=c".
    environment.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }
  return environment;
}

bool env_names_equal(std::string_view a, std::string_view b) {
  return a == b;
}

}  // namespace parvane::os
