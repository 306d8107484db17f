#include "platform/package_file.hpp"

#include <utility>

#include "platform/win32/handle.hpp"

namespace parvane::os {

using win32::from_handle;
using win32::to_handle;

Result<File> create_new_file(const fs::path& path) {
  // CREATE_NEW fails on anything already there; no other writer while it is open. Deleting is
  // shared so that the file can be renamed in its folder.
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return last_os_error();
  }
  return File(from_handle(handle));
}

Result<File> reopen_read_only(const File& file) {
  // The writer is still open, and a new handle that did not share writing would be refused for
  // it. Once the writer is closed, no handle has the file open for writing, so it can be started.
  const HANDLE handle = ::ReOpenFile(to_handle(file.native_handle()), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    return last_os_error();
  }
  return File(from_handle(handle));
}

ReadOnlyMapping::~ReadOnlyMapping() {
  if (data_ != nullptr) {
    ::UnmapViewOfFile(data_);
  }
}

Result<ReadOnlyMapping> ReadOnlyMapping::map(const File& file) {
  const HANDLE handle = to_handle(file.native_handle());
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle, &size)) {
    return last_os_error();
  }
  if (size.QuadPart == 0) {
    return ReadOnlyMapping();
  }
  const win32::UniqueHandle section(
      ::CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!section.is_valid()) {
    return last_os_error();
  }
  // The view keeps the section alive after its handle is closed.
  const void* data = ::MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0);
  if (data == nullptr) {
    return last_os_error();
  }
  return ReadOnlyMapping(static_cast<const char*>(data), static_cast<std::size_t>(size.QuadPart));
}

}  // namespace parvane::os
