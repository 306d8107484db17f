#pragma once

// HANDLE values inside the platform-neutral handles of os.hpp, and an owner for the handles
// the implementation keeps only for a while.

#include <windows.h>

#include <utility>

#include "platform/os.hpp"

namespace parvane::os::win32 {

inline HANDLE to_handle(NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}
inline NativeHandle from_handle(HANDLE handle) {
  return reinterpret_cast<NativeHandle>(handle);
}

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() {
    if (is_valid()) {
      ::CloseHandle(handle_);
    }
  }

  // CreateFileW fails with INVALID_HANDLE_VALUE, most other calls with a null handle.
  bool is_valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace parvane::os::win32
