#include <windows.h>

#include "platform/os.hpp"
#include "platform/win32/handle.hpp"

namespace parvane::os {

Result<std::optional<FileLock>> try_lock_file(const fs::path& path) {
  // Opened with no sharing at all: while this handle is open no other process can open the file,
  // and the system closes the handle when the process ends, however it ends.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
      return std::optional<FileLock>();
    }
    return Error(os_error_text(static_cast<int>(error)));
  }
  return std::optional<FileLock>(FileLock(win32::from_handle(file)));
}

}  // namespace parvane::os
