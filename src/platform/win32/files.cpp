#include <windows.h>

#include <array>
#include <cstdint>

#include "platform/os.hpp"
#include "platform/win32/handle.hpp"

namespace parvane::os {
namespace {

using win32::from_handle;
using win32::to_handle;
using win32::UniqueHandle;

Result<void> write_handle(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      return last_os_error();
    }
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (is_open()) {
      ::CloseHandle(to_handle(handle_));
    }
    handle_ = std::exchange(other.handle_, kInvalidHandle);
  }
  return *this;
}

File::~File() {
  if (is_open()) {
    ::CloseHandle(to_handle(handle_));
  }
}

Result<void> File::write_all(std::string_view bytes) {
  return write_handle(to_handle(handle_), bytes);
}

Result<File> File::duplicate() const {
  // Not inheritable, like every handle of the shell: a launch makes its own inheritable copies
  // of the streams it passes on.
  HANDLE copy = nullptr;
  const HANDLE self = ::GetCurrentProcess();
  if (!::DuplicateHandle(self, to_handle(handle_), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return last_os_error();
  }
  return File(from_handle(copy));
}

// The per-user folders are private already: a file in them needs nothing of its own.
Result<File> open_append_shared(const fs::path& path, Privacy /*privacy*/) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the end of the file.
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return last_os_error();
  }
  return File(from_handle(handle));
}

namespace {

Result<std::string> read_all(HANDLE file, std::size_t max_bytes) {
  std::string content;
  std::array<char, 4096> buffer;
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) {
      return last_os_error();
    }
    if (count == 0) {
      return content;
    }
    content.append(buffer.data(), count);
    // Checked as it grows too: a file can grow after its size was looked at.
    if (content.size() > max_bytes) {
      return Error("larger than " + std::to_string(max_bytes) + " bytes");
    }
  }
}

UniqueHandle open_for_reading(const fs::path& path) {
  return UniqueHandle(::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Writes `bytes` to a fresh temporary file beside `path` and flushes it to disk.
Result<fs::path> write_temporary_sibling(const fs::path& path, std::string_view bytes) {
  const fs::path temporary = temporary_sibling(path);
  UniqueHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.is_valid()) {
    return last_os_error();
  }
  Result<void> written = write_handle(file.get(), bytes);
  if (written && !::FlushFileBuffers(file.get())) {
    written = last_os_error();
  }
  file = UniqueHandle();
  if (!written) {
    ::DeleteFileW(temporary.c_str());
    return written.error();
  }
  return temporary;
}

// Moves the temporary file into place; without MOVEFILE_REPLACE_EXISTING the move refuses an
// existing target, which is what creating without replacing needs.
Result<bool> move_into_place(const fs::path& temporary, const fs::path& path, bool replace) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (::MoveFileExW(temporary.c_str(), path.c_str(), flags)) {
    return true;
  }
  const DWORD error = ::GetLastError();
  ::DeleteFileW(temporary.c_str());
  if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
    return false;
  }
  return Error(os_error_text(static_cast<int>(error)));
}

}  // namespace

Result<std::string> read_file(const fs::path& path) {
  UniqueHandle file = open_for_reading(path);
  if (!file.is_valid()) {
    return last_os_error();
  }
  return read_all(file.get(), std::string::npos - 1);
}

Result<std::string> read_regular_file(const fs::path& path, std::size_t max_bytes) {
  UniqueHandle file = open_for_reading(path);
  if (!file.is_valid()) {
    return last_os_error();
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error("not a regular file");
  }
  const std::uint64_t size =
      (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  if (size > max_bytes) {
    return Error("larger than " + std::to_string(max_bytes) + " bytes");
  }
  return read_all(file.get(), max_bytes);
}

// `owner_only` changes nothing here: a new file in the user's own profile folders already gets
// the folder's inherited security, which grants the user, SYSTEM and administrators only. An
// explicit owner-only ACL would lock out the administrators that the default keeps.
Result<void> replace_file_atomically(const fs::path& path, std::string_view bytes,
                                     bool /*owner_only*/) {
  Result<fs::path> temporary = write_temporary_sibling(path, bytes);
  if (!temporary) {
    return temporary.error();
  }
  Result<bool> moved = move_into_place(temporary.value(), path, /*replace=*/true);
  if (!moved) {
    return moved.error();
  }
  return {};
}

Result<bool> create_file_atomically(const fs::path& path, std::string_view bytes,
                                    bool /*owner_only*/) {
  Result<fs::path> temporary = write_temporary_sibling(path, bytes);
  if (!temporary) {
    return temporary.error();
  }
  return move_into_place(temporary.value(), path, /*replace=*/false);
}

}  // namespace parvane::os
