#include <cerrno>
#include <cstring>

#include "platform/os.hpp"

namespace parvane::os {

std::string os_error_text(int code) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not live in `buffer`.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(code) + ")";
}

Error last_os_error() {
  return Error(os_error_text(errno));
}

}  // namespace parvane::os
