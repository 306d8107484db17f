#pragma once

// Downloaded release bytes whose signature has been checked against the maker's key.

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::update {

// Checks a minisign signature over `bytes`. `signature` and `pubkey` are base64 of the
// signature file and the public-key file. Errors: the decoder's message, "Invalid encoding in
// minisign data", "This signature algorithm is not supported by this implementation", "The
// signature was created with a different key than the one provided", "The signature
// verification failed".
Result<void> verify_update_signature(std::string_view bytes, std::string_view signature,
                                     std::string_view pubkey);

// The only way to hold package bytes is through a successful verification, so the installer
// can never be handed bytes that nobody checked.
class VerifiedPackage {
 public:
  static Result<VerifiedPackage> verify(std::string bytes, std::string_view signature,
                                        std::string_view pubkey);

  const std::string& bytes() const { return bytes_; }

 private:
  explicit VerifiedPackage(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string bytes_;
};

}  // namespace parvane::update
