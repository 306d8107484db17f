#pragma once

// A minisign signature over a release file, checked as the file streams in.

#include <sodium.h>

#include <memory>
#include <string_view>

#include "platform/result.hpp"
#include "update/minisign.hpp"

namespace parvane::update {

// Checks a minisign signature over `bytes`. `signature` and `pubkey` are base64 of the
// signature file and the public-key file. Errors: the decoder's message, "Invalid encoding in
// minisign data", "This signature algorithm is not supported by this implementation", "The
// signature was created with a different key than the one provided", "The signature
// verification failed".
Result<void> verify_update_signature(std::string_view bytes, std::string_view signature,
                                     std::string_view pubkey);

// The key and signature read before the bytes arrive. A prehashed ("ED") signature hashes each
// chunk as it comes, so the bytes are never read twice; a legacy ("Ed") one signs the bytes
// themselves and is checked over all of them at the end.
class SignatureCheck {
 public:
  // Errors as for verify_update_signature, up to the key ids.
  static Result<SignatureCheck> prepare(std::string_view signature, std::string_view pubkey);

  bool prehashed() const { return signature_.prehashed; }
  // Prehashed only: the next bytes of the file.
  void add(std::string_view chunk);
  // Prehashed: checks the digest of everything added. Legacy: checks `bytes`, the whole file.
  Result<void> finish(std::string_view bytes = {});

 private:
  SignatureCheck() = default;
  MinisignPublicKey key_;
  MinisignSignature signature_;
  // Aligned as libsodium asks; on the heap so the check can move.
  std::unique_ptr<crypto_generichash_state> hash_;
};

}  // namespace parvane::update
