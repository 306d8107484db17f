#pragma once

// The minisign file formats: the public-key file and the signature file, as text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::update {

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  MinisignKeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": signs the BLAKE2b-512 digest; legacy "Ed": the bytes
  MinisignKeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;                      // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};  // over signature + trusted comment
};

// A comment line, then base64 of "Ed" (second letter in either case), key id and key.
// Errors: "Invalid encoding in minisign data", "This signature algorithm is not supported by
// this implementation".
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// An untrusted comment line, the signature line, "trusted comment: ..." and the global
// signature line. Same errors as the public key.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

}  // namespace parvane::update
