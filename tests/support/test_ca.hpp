#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace parvane::testing {

struct ServerCertificate {
  std::filesystem::path certificate;  // PEM
  std::filesystem::path private_key;  // PEM
};

// A certificate authority made with the `openssl` tool in a folder of the test's, trusted by
// nobody but the tests that point a client at it.
class TestCa {
 public:
  explicit TestCa(const std::filesystem::path& folder);

  const std::filesystem::path& certificate() const { return certificate_; }

  // A server certificate signed by this CA for `subject_alt_names` ("IP:127.0.0.1",
  // "DNS:localhost"). Each call makes a new key.
  ServerCertificate issue(const std::string& name,
                          const std::vector<std::string>& subject_alt_names) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path certificate_;
  std::filesystem::path private_key_;
};

}  // namespace parvane::testing
