#include "update/verified_package.hpp"

#include <sodium.h>

#include "platform/result.hpp"
#include "platform/text.hpp"
#include "update/base64_decode.hpp"
#include "update/minisign.hpp"

namespace parvane::update {
namespace {

// Key and signature travel as base64 of the files the signing tool writes; the most common
// mistake is to encode something else, so the message says what is expected.
Result<std::string> decode_minisign_text(std::string_view base64) {
  std::string decoded;
  PARVANE_TRY_ASSIGN(decoded, decode_base64(base64));
  if (!text::is_valid_utf8(decoded)) {
    return Error("The text `" + std::string(base64) +
                 "` does not decode to UTF-8 text. Make sure the signature is the unchanged "
                 "content of the signature (`.sig`) file made by the packaging tool, given as "
                 "a string.");
  }
  return decoded;
}

bool verifies(const std::array<std::uint8_t, 64>& signature, const unsigned char* message,
              std::size_t length, const std::array<std::uint8_t, 32>& key) {
  return crypto_sign_verify_detached(signature.data(), message, length, key.data()) == 0;
}

}  // namespace

Result<void> verify_update_signature(std::string_view bytes, std::string_view signature,
                                     std::string_view pubkey) {
  if (sodium_init() < 0) {
    return Error("The signature verification failed", {"libsodium could not be initialised"});
  }
  std::string key_text;
  PARVANE_TRY_ASSIGN(key_text, decode_minisign_text(pubkey));
  MinisignPublicKey key;
  PARVANE_TRY_ASSIGN(key, parse_minisign_public_key(key_text));
  std::string signature_text;
  PARVANE_TRY_ASSIGN(signature_text, decode_minisign_text(signature));
  MinisignSignature parsed;
  PARVANE_TRY_ASSIGN(parsed, parse_minisign_signature(signature_text));

  if (parsed.key_id != key.key_id) {
    return Error("The signature was created with a different key than the one provided");
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  bool valid = false;
  if (parsed.prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data, bytes.size(), nullptr, 0);
    valid = verifies(parsed.signature, digest.data(), digest.size(), key.key);
  } else {
    valid = verifies(parsed.signature, data, bytes.size(), key.key);
  }
  std::string global_message(parsed.signature.begin(), parsed.signature.end());
  global_message += parsed.trusted_comment;
  if (!valid || !verifies(parsed.global_signature,
                          reinterpret_cast<const unsigned char*>(global_message.data()),
                          global_message.size(), key.key)) {
    return Error("The signature verification failed");
  }
  return {};
}

Result<VerifiedPackage> VerifiedPackage::verify(std::string bytes, std::string_view signature,
                                                std::string_view pubkey) {
  PARVANE_TRY(verify_update_signature(bytes, signature, pubkey));
  return VerifiedPackage(std::move(bytes));
}

}  // namespace parvane::update
