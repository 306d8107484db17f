#include <windows.h>

#include <array>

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

Result<File> open_append_shared(const fs::path& path) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the end of the file.
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return last_os_error();
  }
  return File(from_handle(handle));
}

Result<std::string> read_file(const fs::path& path) {
  UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.is_valid()) {
    return last_os_error();
  }
  std::string content;
  std::array<char, 4096> buffer;
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &count,
                    nullptr)) {
      return last_os_error();
    }
    if (count == 0) {
      return content;
    }
    content.append(buffer.data(), count);
  }
}

// `owner_only` changes nothing here: a new file in the user's own profile folders already gets
// the folder's inherited security, which grants the user, SYSTEM and administrators only. An
// explicit owner-only ACL would lock out the administrators that the default keeps.
Result<void> replace_file_atomically(const fs::path& path, std::string_view bytes,
                                     bool /*owner_only*/) {
  const fs::path temporary = temporary_sibling(path);
  UniqueHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.is_valid()) {
    return last_os_error();
  }
  const auto fail = [&](Error error) -> Result<void> {
    file = UniqueHandle();
    ::DeleteFileW(temporary.c_str());
    return error;
  };
  if (Result<void> written = write_handle(file.get(), bytes); !written) {
    return fail(written.error());
  }
  if (!::FlushFileBuffers(file.get())) {
    return fail(last_os_error());
  }
  file = UniqueHandle();
  if (!::MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(last_os_error());
  }
  return {};
}

}  // namespace parvane::os
