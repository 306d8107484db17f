#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

Result<void> write_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return last_os_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (is_open()) {
      ::close(static_cast<int>(handle_));
    }
    handle_ = std::exchange(other.handle_, kInvalidHandle);
  }
  return *this;
}

File::~File() {
  if (is_open()) {
    ::close(static_cast<int>(handle_));
  }
}

Result<void> File::write_all(std::string_view bytes) {
  return write_fd(static_cast<int>(handle_), bytes);
}

Result<File> File::duplicate() const {
  const int copy = ::fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    return last_os_error();
  }
  return File(copy);
}

Result<File> open_append_shared(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    return last_os_error();
  }
  return File(fd);
}

Result<std::string> read_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return last_os_error();
  }
  File file(fd);
  std::string content;
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return last_os_error();
    }
    if (count == 0) {
      return content;
    }
    content.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

Result<void> replace_file_atomically(const fs::path& path, std::string_view bytes,
                                     bool owner_only) {
  const fs::path temporary = temporary_sibling(path);
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, owner_only ? 0600 : 0666);
  if (fd < 0) {
    return last_os_error();
  }
  File file(fd);
  const auto fail = [&](Error error) -> Result<void> {
    ::unlink(temporary.c_str());
    return error;
  };
  if (Result<void> written = file.write_all(bytes); !written) {
    return fail(written.error());
  }
  if (::fsync(fd) != 0) {
    return fail(last_os_error());
  }
  file = File();
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    return fail(last_os_error());
  }
  // The rename itself must reach the disk before the new content is relied on.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace parvane::os
