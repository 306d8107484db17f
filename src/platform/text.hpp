#pragma once

// UTF-8 checks and conversions shared by every platform.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace parvane::text {

bool is_valid_utf8(std::string_view bytes);

// Decodes `bytes` as UTF-8, replacing every ill-formed sequence by U+FFFD, the way a path's
// UTF-16 form with unpaired surrogates becomes text on Windows.
std::string utf8_lossy(std::string_view bytes);

// Strips the Unicode White_Space characters from both ends of valid UTF-8 text.
std::string_view trim_unicode_whitespace(std::string_view utf8);

// Lower-case hexadecimal digits, two a byte.
std::string to_hex(std::span<const std::uint8_t> bytes);

std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8_lossy(std::u16string_view utf16);

// WTF-8 is UTF-8 that may also encode unpaired surrogates, as three-byte sequences: the form in
// which Windows arguments and names travel unchanged. Nothing for bytes that are not WTF-8.
std::optional<std::u16string> wtf8_to_utf16(std::string_view wtf8);
std::string utf16_to_wtf8(std::u16string_view utf16);

}  // namespace parvane::text
