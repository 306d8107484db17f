// The Windows implementation of support/scoped_env.hpp, for the cross-built tests.

#include "support/scoped_env.hpp"

#include <windows.h>

namespace parvane::testing {
namespace {

// Converts in two calls, the first for the length and the second for the text. The input's size is
// passed, so the length counts no terminating NUL.
std::wstring widen(const std::string& utf8) {
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  return wide;
}

std::optional<std::string> get(const std::string& name) {
  const std::wstring wide_name = widen(name);
  // This size includes the terminating NUL, while the second call returns the length without it:
  // for "abc" 4, then 3, so the resize cuts the NUL off.
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) {
    return std::nullopt;
  }
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size));
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), utf8.data(),
                        length, nullptr, nullptr);
  return utf8;
}

}  // namespace

// A null value removes the variable, which is right for one that was not set before. The widened
// strings live until the call returns.
ScopedEnv::~ScopedEnv() {
  for (const auto& [name, value] : saved_) {
    ::SetEnvironmentVariableW(widen(name).c_str(), value ? widen(*value).c_str() : nullptr);
  }
}

void ScopedEnv::remember(const std::string& name) {
  // Later changes must not replace the saved value, which is the one from before this object.
  if (saved_.count(name) == 0) {
    saved_[name] = get(name);
  }
}

// The old value has to be saved before it is overwritten.
void ScopedEnv::set(const std::string& name, const std::string& value) {
  remember(name);
  ::SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
}

void ScopedEnv::unset(const std::string& name) {
  remember(name);
  ::SetEnvironmentVariableW(widen(name).c_str(), nullptr);
}

}  // namespace parvane::testing
