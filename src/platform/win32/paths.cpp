// The system headers need windows.h first.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {

std::string path_to_text(const fs::path& path) {
  return win32::narrow(path.native());
}

fs::path path_from_text(std::string_view utf8) {
  return fs::path(win32::widen(utf8));
}

bool path_exists(const fs::path& path) {
  // Opening with no access right reads only the metadata; it follows links, unlike
  // GetFileAttributesW, and backup semantics let it open folders too.
  const HANDLE handle =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  ::CloseHandle(handle);
  return true;
}

Result<bool> create_new_private_dir(const fs::path& path) {
  if (::CreateDirectoryW(path.c_str(), nullptr)) {
    return true;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return false;
  }
  return Error(os_error_text(static_cast<int>(error)));
}

// The per-user folders are private already, and a new folder inherits their access list.
Result<void> create_dir_all(const fs::path& path, Privacy /*privacy*/) {
  const bool has_parent = path.has_parent_path() && path.parent_path() != path;
  if (!path.has_filename() && has_parent) {
    return create_dir_all(path.parent_path());  // a trailing separator
  }
  if (::CreateDirectoryW(path.c_str(), nullptr)) {
    return {};
  }
  DWORD error = ::GetLastError();
  if (error == ERROR_PATH_NOT_FOUND && has_parent) {
    if (Result<void> parent = create_dir_all(path.parent_path()); !parent) {
      return parent;
    }
    if (::CreateDirectoryW(path.c_str(), nullptr)) {
      return {};
    }
    error = ::GetLastError();
  }
  // An existing folder is fine; a drive root reports access denied rather than existing.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  return Error(os_error_text(static_cast<int>(error)));
}

Result<fs::path> executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return last_os_error();
    }
    // A full buffer means the name was cut short.
    if (length < buffer.size()) {
      buffer.resize(length);
      return fs::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<fs::path> local_data_dir() {
  const std::optional<std::string> folder = env_var("LOCALAPPDATA");
  if (!folder) {
    return std::nullopt;
  }
  return path_from_text(*folder);
}

std::optional<fs::path> roaming_data_dir() {
  wchar_t* folder = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
  std::optional<fs::path> path;
  if (SUCCEEDED(result) && folder != nullptr) {
    path = fs::path(folder);
  }
  ::CoTaskMemFree(folder);
  return path;
}

}  // namespace parvane::os
