#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/os.hpp"

namespace parvane::os {

Result<std::optional<FileLock>> try_lock_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return last_os_error();
  }
  // flock belongs to the open file, not to the process: it goes when the descriptor closes or the
  // process ends, and no other descriptor of ours can drop it by accident (as fcntl locks can).
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return std::optional<FileLock>();
    }
    return Error(os_error_text(error));
  }
  return std::optional<FileLock>(FileLock(fd));
}

}  // namespace parvane::os
