#include "platform/package_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace parvane::os {

Result<File> create_new_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return last_os_error();
  }
  return File(fd);
}

Result<File> reopen_read_only(const File& file) {
  // The descriptor's entry names the open file itself, whatever its path has become.
  const std::string self = "/proc/self/fd/" + std::to_string(file.native_handle());
  const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return last_os_error();
  }
  return File(fd);
}

ReadOnlyMapping::~ReadOnlyMapping() {
  if (data_ != nullptr) {
    ::munmap(const_cast<char*>(data_), size_);
  }
}

Result<ReadOnlyMapping> ReadOnlyMapping::map(const File& file) {
  const int fd = static_cast<int>(file.native_handle());
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    return last_os_error();
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  if (size == 0) {
    return ReadOnlyMapping();
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    return last_os_error();
  }
  // Read front to back once: the kernel may read ahead and let pages behind go.
  ::madvise(data, size, MADV_SEQUENTIAL);
  return ReadOnlyMapping(static_cast<const char*>(data), size);
}

}  // namespace parvane::os
