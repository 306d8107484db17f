/*
 * Reads and writes files through POSIX descriptors. Both atomic writers first put the bytes in a
 * temporary file beside the target and flush it, then give it the target's name in one step, then
 * flush the folder, so a reader of that name never meets half-written content. They differ in the
 * middle step, which either overwrites an existing target or leaves it alone.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

Result<void> write_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal arrived before any byte was written, so the same bytes are tried again.
      if (errno == EINTR) {
        continue;
      }
      return last_os_error();
    }
    // write may take only part of what it is given; the remainder goes round the loop again.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  // Without this test, moving a file onto itself would close the descriptor it is meant to keep.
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
  // The copy shares its file offset with the original but is closed on its own. This form of
  // duplication also sets close-on-exec, which plain dup leaves off.
  const int copy = ::fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    return last_os_error();
  }
  return File(copy);
}

Result<File> open_append_shared(const fs::path& path, Privacy privacy) {
  // O_APPEND moves to the current end for each write, so writers sharing a local file do not
  // overwrite each other. The mode matters only when this call creates the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                        privacy == Privacy::owner_only ? 0600 : 0666);
  if (fd < 0) {
    return last_os_error();
  }
  return File(fd);
}

namespace {

Result<std::string> read_all(int fd, std::size_t max_bytes) {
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
    // Checked as it grows too: a file can grow after its size was looked at.
    if (content.size() > max_bytes) {
      // With a limit of 10000, the third full buffer brings the content to 12288 and stops here,
      // so the excess held is never more than one buffer.
      return Error("larger than " + std::to_string(max_bytes) + " bytes");
    }
  }
}

// Writes `bytes` to a fresh temporary file beside `path` and flushes it to disk.
Result<fs::path> write_temporary_sibling(const fs::path& path, std::string_view bytes,
                                         bool owner_only) {
  const fs::path temporary = temporary_sibling(path);
  // O_EXCL makes the call fail if the name is taken, even by a link, rather than write into
  // someone else's file.
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, owner_only ? 0600 : 0666);
  if (fd < 0) {
    return last_os_error();
  }
  File file(fd);
  Result<void> written = file.write_all(bytes);
  // Flushed before the caller renames it; otherwise a crash could leave the final name on missing
  // or partial content.
  if (written && ::fsync(fd) != 0) {
    written = last_os_error();
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return written.error();
  }
  return temporary;
}

// A rename or link must itself reach the disk before the new content is relied on.
void sync_folder_of(const fs::path& path) {
  // A bare name such as "a.txt" has no parent path, so the current folder is flushed.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Moves `from` to `to` unless something is at `to` already: renameat2's no-replace mode, or a
// hard link where the file system lacks that mode.
Result<bool> move_without_replacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return last_os_error();
  }
  // link also refuses an existing target, so nothing is replaced here either. Until the unlink
  // below, both names lead to the same file.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) {
      return false;
    }
    return last_os_error();
  }
  ::unlink(from.c_str());
  return true;
}

}  // namespace

Result<std::string> read_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return last_os_error();
  }
  File file(fd);
  // No string can grow past this limit, so the file is read to its end whatever its size.
  return read_all(fd, std::string::npos - 1);
}

Result<std::string> read_regular_file(const fs::path& path, std::size_t max_bytes) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return last_os_error();
  }
  File file(fd);
  struct stat status {};
  // Asks about the open descriptor, not the path, so the answer holds for the very file that is
  // read even if the name is changed meanwhile.
  if (::fstat(fd, &status) != 0) {
    return last_os_error();
  }
  if (!S_ISREG(status.st_mode)) {
    return Error("not a regular file");
  }
  if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
    return Error("larger than " + std::to_string(max_bytes) + " bytes");
  }
  return read_all(fd, max_bytes);
}

Result<void> replace_file_atomically(const fs::path& path, std::string_view bytes,
                                     bool owner_only) {
  Result<fs::path> temporary = write_temporary_sibling(path, bytes, owner_only);
  if (!temporary) {
    return temporary.error();
  }
  if (::rename(temporary->c_str(), path.c_str()) != 0) {
    // Taken before the unlink, which may overwrite errno.
    const Error error = last_os_error();
    ::unlink(temporary->c_str());
    return error;
  }
  sync_folder_of(path);
  return {};
}

Result<bool> create_file_atomically(const fs::path& path, std::string_view bytes, bool owner_only) {
  Result<fs::path> temporary = write_temporary_sibling(path, bytes, owner_only);
  if (!temporary) {
    return temporary.error();
  }
  Result<bool> moved = move_without_replacing(temporary.value(), path);
  // Either the move failed or `path` already existed; in both cases the temporary file is still
  // there. The caller gets the error or false respectively.
  if (!moved || !moved.value()) {
    ::unlink(temporary->c_str());
    return moved;
  }
  sync_folder_of(path);
  return true;
}

}  // namespace parvane::os
