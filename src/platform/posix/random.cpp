/*
 * Fills a buffer with random bytes from the kernel, going on after a short or interrupted read;
 * after an error it may be partly filled.
 */
#include <sys/random.h>

#include <cerrno>

#include "platform/os.hpp"

namespace parvane::os {

Result<void> fill_random(std::span<std::uint8_t> out) {
  while (!out.empty()) {
    const ssize_t count = ::getrandom(out.data(), out.size(), 0);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return last_os_error();
    }
    out = out.subspan(static_cast<std::size_t>(count));
  }
  return {};
}

}  // namespace parvane::os
