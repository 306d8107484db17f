#pragma once

// Z85 (ZeroMQ RFC 32): 4 bytes become 5 printable characters. The invoke key travels in this
// form, inside JSON strings and HTTP headers, neither of which needs escaping for it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace parvane::bridge {

// Fails unless the length is a multiple of 4.
Result<std::string> z85_encode(std::span<const std::uint8_t> bytes);
// Fails unless the length is a multiple of 5, every character is in the alphabet and every
// group fits in 32 bits.
Result<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace parvane::bridge
