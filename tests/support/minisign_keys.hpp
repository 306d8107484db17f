#pragma once

#include <filesystem>
#include <string>

namespace parvane::testing {

// A minisign key pair made by the `minisign` tool in a folder of the test's, without a
// password, and signatures made with it: the real files a release process produces.
class MinisignKeys {
 public:
  explicit MinisignKeys(const std::filesystem::path& folder);

  // Base64 of the public-key file, as the updater settings hold it.
  const std::string& pubkey_base64() const { return pubkey_base64_; }

  // Base64 of the signature file for `bytes`; `legacy` signs the bytes themselves ("Ed")
  // instead of their BLAKE2b-512 digest ("ED").
  std::string sign(const std::string& bytes, bool legacy = false) const;

 private:
  std::filesystem::path folder_;
  std::string pubkey_base64_;
};

std::string encode_base64(const std::string& bytes);

}  // namespace parvane::testing
