/*
 * Verifies a minisign signature in three steps: prepare decodes and parses both texts and compares
 * key ids, add feeds the file's chunks in order, and finish gives the verdict. Whether a hash
 * state exists decides the path: with one, add does the work and finish ignores its argument;
 * without one, add does nothing and finish needs the whole file. Success takes two valid
 * signatures, one for the file and one for the trusted comment.
 */
#include "update/signature_check.hpp"

#include <array>

#include "platform/result.hpp"
#include "platform/text.hpp"
#include "update/base64_decode.hpp"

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

// The pointer borrows from the view and is valid only as long as the viewed bytes are.
const unsigned char* unsigned_bytes(std::string_view bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

}  // namespace

Result<SignatureCheck> SignatureCheck::prepare(std::string_view signature,
                                               std::string_view pubkey) {
  // Has to come before other libsodium calls. Repeating it is harmless: it returns 1 when already
  // initialised, and only a negative result is a failure.
  if (sodium_init() < 0) {
    return Error("The signature verification failed", {"libsodium could not be initialised"});
  }
  SignatureCheck check;
  PARVANE_TRY_ASSIGN(const std::string key_text, decode_minisign_text(pubkey));
  PARVANE_TRY_ASSIGN(check.key_, parse_minisign_public_key(key_text));
  PARVANE_TRY_ASSIGN(const std::string signature_text, decode_minisign_text(signature));
  PARVANE_TRY_ASSIGN(check.signature_, parse_minisign_signature(signature_text));
  // The ids only select the error message for a mismatched key; they prove nothing, and finish
  // still does the cryptographic check.
  if (check.signature_.key_id != check.key_.key_id) {
    return Error("The signature was created with a different key than the one provided");
  }
  if (check.signature_.prehashed) {
    // No key and the maximum output of 64 bytes give plain BLAKE2b-512, the digest a prehashed
    // signature covers.
    check.hash_ = std::make_unique<crypto_generichash_state>();
    crypto_generichash_init(check.hash_.get(), nullptr, 0, crypto_generichash_BYTES_MAX);
  }
  return check;
}

void SignatureCheck::add(std::string_view chunk) {
  if (hash_) {
    crypto_generichash_update(hash_.get(), unsigned_bytes(chunk), chunk.size());
  }
}

Result<void> SignatureCheck::finish(std::string_view bytes) {
  bool valid = false;
  if (hash_) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(hash_.get(), digest.data(), digest.size());
    // Finalising uses up the state. With it gone, a second finish on a prehashed signature takes
    // neither branch, so valid stays false and the call fails.
    hash_.reset();
    valid = verifies(signature_.signature, digest.data(), digest.size(), key_.key);
  } else if (!signature_.prehashed) {
    valid = verifies(signature_.signature, unsigned_bytes(bytes), bytes.size(), key_.key);
  }
  // The signed message is the 64 raw signature bytes followed directly by the comment, which ties
  // the comment to this very signature.
  std::string global_message(signature_.signature.begin(), signature_.signature.end());
  global_message += signature_.trusted_comment;
  if (!valid || !verifies(signature_.global_signature, unsigned_bytes(global_message),
                          global_message.size(), key_.key)) {
    return Error("The signature verification failed");
  }
  return {};
}

Result<void> verify_update_signature(std::string_view bytes, std::string_view signature,
                                     std::string_view pubkey) {
  PARVANE_TRY_ASSIGN(SignatureCheck check, SignatureCheck::prepare(signature, pubkey));
  // The same bytes go to both calls because each signature kind uses just one of them.
  check.add(bytes);
  return check.finish(bytes);
}

}  // namespace parvane::update
