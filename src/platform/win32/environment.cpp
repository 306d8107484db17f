#include <windows.h>

#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {
std::optional<std::string> env_var(const std::string& name) {
  const std::wstring wide_name = win32::widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    if (length == 0) {
      // An empty value also returns 0, but leaves no error behind.
      if (::GetLastError() != ERROR_SUCCESS) {
        return std::nullopt;
      }
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      break;
    }
    value.resize(length);  // `length` counts the terminating zero here
  }
  if (!win32::is_valid_utf16(value)) {
    return std::nullopt;
  }
  return win32::narrow(value);
}

Environment current_environment() {
  Environment environment;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (block == nullptr) {
    return environment;
  }
  for (const wchar_t* entry = block; *entry != L'\0';) {
    const std::wstring_view pair(entry);
    entry += pair.size() + 1;
    // Names of the per-drive current folders begin with '=' ("=C:=C:\work").
    const std::size_t equals = pair.find(L'=', 1);
    if (equals == std::wstring_view::npos) {
      continue;
    }
    environment.emplace_back(win32::to_wtf8(pair.substr(0, equals)),
                             win32::to_wtf8(pair.substr(equals + 1)));
  }
  ::FreeEnvironmentStringsW(block);
  return environment;
}

bool env_names_equal(std::string_view a, std::string_view b) {
  const std::wstring wide_a = win32::from_wtf8(a);
  const std::wstring wide_b = win32::from_wtf8(b);
  // The comparison Windows itself applies to variable names: ordinal, upper-cased by the
  // system's own table, with no locale.
  return ::CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace parvane::os
