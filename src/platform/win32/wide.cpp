/*
 * Converts between the UTF-16 of Windows and the UTF-8 of std::string, with a lossy pair of
 * functions and a lossless one. The lossless pair cuts its input at lone surrogates, sends the
 * text between them through narrow or widen, and codes the surrogates itself as three bytes. The
 * text between never holds a lone surrogate, so the replacement done by the lossy functions does
 * not touch one.
 */
#include "platform/win32/wide.hpp"

#include "platform/text.hpp"

namespace parvane::os::win32 {
namespace {

bool is_high_surrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(wchar_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::wstring widen(std::string_view utf8) {
  const std::u16string utf16 = text::utf8_to_utf16(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string narrow(std::wstring_view utf16) {
  return text::utf16_to_utf8_lossy(
      std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

bool is_valid_utf16(std::wstring_view utf16) {
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    // A complete pair is skipped as a whole; a high surrogate at the very end has no partner and
    // falls to the branch below.
    if (is_high_surrogate(utf16[i]) && i + 1 < utf16.size() && is_low_surrogate(utf16[i + 1])) {
      ++i;
    } else if (is_high_surrogate(utf16[i]) || is_low_surrogate(utf16[i])) {
      return false;
    }
  }
  return true;
}

std::string to_wtf8(std::wstring_view utf16) {
  std::string out;
  std::size_t start = 0;
  // `i` runs one past the last unit so that the final stretch of text is flushed by the same
  // branch as the others; nothing is read at that index.
  for (std::size_t i = 0; i <= utf16.size(); ++i) {
    const bool paired =
        i + 1 < utf16.size() && is_high_surrogate(utf16[i]) && is_low_surrogate(utf16[i + 1]);
    if (paired) {
      ++i;
      continue;
    }
    if (i == utf16.size() || is_high_surrogate(utf16[i]) || is_low_surrogate(utf16[i])) {
      out += narrow(utf16.substr(start, i - start));
      if (i < utf16.size()) {
        // Three-byte UTF-8 layout: 0xD800 gives 0xE0 | 0xD = ED, then 0x80 | 0x20 = A0, then 80.
        const unsigned unit = utf16[i];
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
      }
      start = i + 1;
    }
  }
  return out;
}

std::wstring from_wtf8(std::string_view wtf8) {
  std::wstring out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < wtf8.size(); ++i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(wtf8[at]); };
    // A surrogate code point is ED A0..BF 80..BF.
    if (byte(i) == 0xED && i + 2 < wtf8.size() && (byte(i + 1) & 0xE0) == 0xA0 &&
        (byte(i + 2) & 0xC0) == 0x80) {
      out += widen(wtf8.substr(start, i - start));
      // Reverses to_wtf8: for ED A0 80, (0xA0 & 0x3F) << 6 is 0x800, and with 0xD000 that makes
      // 0xD800.
      out += static_cast<wchar_t>(0xD000 | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F));
      i += 2;
      start = i + 1;
    }
  }
  out += widen(wtf8.substr(start));
  return out;
}

}  // namespace parvane::os::win32
