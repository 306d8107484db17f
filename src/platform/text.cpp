/*
 * Converts between UTF-8, WTF-8 and UTF-16 one code point at a time, and also validates, trims and
 * hex-encodes. UTF-8 input is read through decode_one, which rejects ill-formed sequences; its
 * callers differ in whether they then stop, substitute U+FFFD or return nothing. append_utf8 and
 * append_utf16 write whatever code point they are given, so keeping surrogates out is up to the
 * caller.
 */
#include "platform/text.hpp"

#include <optional>

namespace parvane::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// Decodes one well-formed UTF-8 sequence at the start of `bytes` (RFC 3629: no overlong forms,
// no surrogates unless `surrogates` allows them as WTF-8 does, nothing above U+10FFFF).
std::optional<Decoded> decode_one(std::string_view bytes, bool surrogates = false) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // `bytes` must not be empty: the lead byte is read before any size check.
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return Decoded{lead, 1};
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return std::nullopt;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  // `minimum` catches overlong forms: C0 80 decodes to 0, below the 0x80 where two-byte sequences
  // begin.
  if (code_point < minimum || code_point > 0x10FFFF ||
      (!surrogates && code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
}

// Surrogates take the three-byte branch, D800 becoming ED A0 80, and utf16_to_wtf8 depends on
// that.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::optional<Decoded> decoded = decode_one(bytes);
    if (!decoded) {
      return false;
    }
    bytes.remove_prefix(decoded->length);
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    if (const std::optional<Decoded> decoded = decode_one(bytes)) {
      out.append(bytes.substr(0, decoded->length));
      bytes.remove_prefix(decoded->length);
    } else {
      append_utf8(out, kReplacement);
      // Skipping a single byte lets decoding resume at the very next one, so a truncated E2 82 at
      // the end yields two replacements.
      bytes.remove_prefix(1);
    }
  }
  return out;
}

// The result is a view into the caller's memory and must not outlive it; text made of white space
// alone gives an empty view.
std::string_view trim_unicode_whitespace(std::string_view utf8) {
  // Leading: decode forward.
  while (!utf8.empty()) {
    const std::optional<Decoded> decoded = decode_one(utf8);
    if (!decoded || !is_white_space(decoded->code_point)) {
      break;
    }
    utf8.remove_prefix(decoded->length);
  }
  // Trailing: find the start of the last sequence by skipping continuation bytes.
  while (!utf8.empty()) {
    std::size_t start = utf8.size() - 1;
    // The whole last sequence is needed, since 0x85 and 0xA0 are also continuation bytes: U+00E0
    // is C3 A0 and must not lose its second byte.
    while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) {
      --start;
    }
    const std::optional<Decoded> decoded = decode_one(utf8.substr(start));
    if (!decoded || !is_white_space(decoded->code_point)) {
      break;
    }
    utf8.remove_suffix(utf8.size() - start);
  }
  return utf8;
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    // High half first, so 0x0A becomes "0a".
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 0xF];
  }
  return hex;
}

namespace {

void append_utf16(std::u16string& out, char32_t code_point) {
  if (code_point >= 0x10000) {
    // The 20 bits left after the subtraction are split in two: U+1F600 leaves 0xF600, which gives
    // D83D and DE00.
    const char32_t v = code_point - 0x10000;
    out += static_cast<char16_t>(0xD800 + (v >> 10));
    out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  } else {
    // A lone surrogate decoded from WTF-8 ends up here and stays the single unit it was.
    out += static_cast<char16_t>(code_point);
  }
}

// UTF-16 to UTF-8, an unpaired surrogate written as `unpaired` makes of it.
template <class Unpaired>
std::string from_utf16(std::u16string_view utf16, Unpaired unpaired) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    // A high surrogate at the end of the text, or without a low one after it, counts as unpaired
    // and uses up only itself, so the next unit is judged afresh.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_utf8(out, unpaired(unit));
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  const std::string valid = utf8_lossy(utf8);
  std::string_view rest = valid;
  while (!rest.empty()) {
    // `rest` looks into `valid`, which utf8_lossy has made well-formed, so decode_one cannot fail
    // here and its result is dereferenced unchecked.
    const Decoded decoded = *decode_one(rest);
    rest.remove_prefix(decoded.length);
    append_utf16(out, decoded.code_point);
  }
  return out;
}

std::string utf16_to_utf8_lossy(std::u16string_view utf16) {
  return from_utf16(utf16, [](char16_t) { return kReplacement; });
}

std::optional<std::u16string> wtf8_to_utf16(std::string_view wtf8) {
  std::u16string out;
  while (!wtf8.empty()) {
    const std::optional<Decoded> decoded = decode_one(wtf8, true);
    if (!decoded) {
      // Unlike utf8_to_utf16, one bad sequence discards everything converted so far.
      return std::nullopt;
    }
    wtf8.remove_prefix(decoded->length);
    append_utf16(out, decoded->code_point);
  }
  return out;
}

std::string utf16_to_wtf8(std::u16string_view utf16) {
  return from_utf16(utf16, [](char16_t unit) { return char32_t(unit); });
}

}  // namespace parvane::text
