/*
 * Converts between bytes and Z85 text in groups: four bytes form one big-endian 32-bit number,
 * written as five base-85 digits, most significant first. Both directions check the whole length
 * first, so the group loops never read past the end, and empty input gives an empty result.
 */
#include "bridge/z85.hpp"

#include <array>

namespace parvane::bridge {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

constexpr std::array<int, 256> decoding_table() {
  std::array<int, 256> table{};
  for (int& entry : table) {
    // Zero is a real digit (the character '0'), so -1 marks the bytes outside the alphabet.
    entry = -1;
  }
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return table;
}

constexpr std::array<int, 256> kDecoding = decoding_table();

}  // namespace

Result<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) {
    return Error("Z85 input length " + std::to_string(bytes.size()) + " is not a multiple of 4");
  }
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t at = 0; at < bytes.size(); at += 4) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value = value << 8 | bytes[at + i];
    }
    std::array<char, 5> group{};
    // Division yields the lowest digit first, so the group fills from the back; testing before the
    // decrement stops the unsigned index at 0.
    for (std::size_t i = 5; i-- > 0;) {
      group[i] = kAlphabet[value % 85];
      value /= 85;
    }
    text.append(group.data(), group.size());
  }
  return text;
}

Result<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
  if (text.size() % 5 != 0) {
    return Error("Z85 text length " + std::to_string(text.size()) + " is not a multiple of 5");
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 5 * 4);
  for (std::size_t at = 0; at < text.size(); at += 5) {
    // Five digits reach 85^5 - 1 = 4437053124, above the 32-bit limit of 4294967295; a 32-bit
    // value would wrap and slip past the range check below.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      const int digit = kDecoding[static_cast<unsigned char>(text[at + i])];
      if (digit < 0) {
        return Error("invalid Z85 character at offset " + std::to_string(at + i));
      }
      value = value * 85 + static_cast<std::uint64_t>(digit);
    }
    if (value > 0xFFFFFFFFu) {
      return Error("Z85 group at offset " + std::to_string(at) + " exceeds 32 bits");
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  return bytes;
}

}  // namespace parvane::bridge
