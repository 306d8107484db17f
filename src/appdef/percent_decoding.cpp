/*
 * Turns percent-encoded text into valid UTF-8 in a single pass, so an escape that decoding itself
 * produces stays as text: "%2541" gives "%41", not "A".
 */
#include "appdef/percent_decoding.hpp"

#include <optional>

#include "platform/text.hpp"

namespace parvane::appdef {
namespace {

std::optional<int> hex_digit_value(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  if (digit >= 'a' && digit <= 'f') {
    return digit - 'a' + 10;
  }
  if (digit >= 'A' && digit <= 'F') {
    return digit - 'A' + 10;
  }
  return std::nullopt;
}

}  // namespace

std::string percent_decode_lossy(std::string_view encoded) {
  std::string bytes;
  bytes.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      const std::optional<int> high = hex_digit_value(encoded[i + 1]);
      const std::optional<int> low = hex_digit_value(encoded[i + 2]);
      if (high && low) {
        // "%C3" gives 12 * 16 + 3 = 195, a byte that may be only part of a character.
        bytes.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(encoded[i]);
  }
  // The repair waits until all bytes are there, because one character can span several escapes, as
  // in "%C3%A9".
  return text::utf8_lossy(bytes);
}

}  // namespace parvane::appdef
