#pragma once

// Conversions between the UTF-8 of os.hpp and the UTF-16 of the Windows API.

#include <string>
#include <string_view>

namespace parvane::os::win32 {

// UTF-8 to UTF-16; ill-formed sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);
bool is_valid_utf16(std::wstring_view utf16);

// Environment entries and arguments may hold unpaired surrogates that must reach a child
// unchanged. They travel through std::string as WTF-8 (UTF-8 that also encodes lone surrogates
// as three-byte sequences), which is plain UTF-8 for every valid text.
std::string to_wtf8(std::wstring_view utf16);
std::wstring from_wtf8(std::string_view wtf8);

}  // namespace parvane::os::win32
