#pragma once

// A shared stage for the updater's network tests: a test CA with a certificate for 127.0.0.1
// and localhost, settings and the running program's description as the shell fills them.

#include <gtest/gtest.h>

#include <memory>

#include "support/http_test_server.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"
#include "update/check_for_update.hpp"

namespace parvane::update {

class UpdateNetworkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testing::TempDir();
    ca_ = new testing::TestCa(*folder_ / "ca");
    loopback_certificate_ =
        new testing::ServerCertificate(ca_->issue("loopback", {"IP:127.0.0.1", "DNS:localhost"}));
  }
  static void TearDownTestSuite() {
    delete loopback_certificate_;
    delete ca_;
    delete folder_;
  }

  static const testing::TestCa& ca() { return *ca_; }
  static const testing::ServerCertificate& loopback_certificate() { return *loopback_certificate_; }
  static const testing::TempDir& suite_folder() { return *folder_; }

  // Settings with the given endpoints, checked only by the tests that say so.
  static UpdaterSettings settings_for(std::vector<std::string> endpoints) {
    UpdaterSettings settings;
    settings.endpoints = std::move(endpoints);
    settings.pubkey = "unused by the check";
    return settings;
  }

  // A Windows copy of version 1.0.0 that trusts the test CA.
  static UpdaterContext windows_context() {
    return {.app_name = "Parvane",
            .current_version = "1.0.0",
            .platform = windows_update_platform(),
            .process_arguments = {"C:\\Program Files\\Parvane\\tessory-shell.exe"},
            .trusted_ca_file = ca_->certificate()};
  }

 private:
  static inline testing::TempDir* folder_ = nullptr;
  static inline testing::TestCa* ca_ = nullptr;
  static inline testing::ServerCertificate* loopback_certificate_ = nullptr;
};

// The body of a static feed offering `version` for the platform key `key`.
inline std::string static_feed(const std::string& version, const std::string& key,
                               const std::string& url = "https://127.0.0.1:1/p.exe") {
  return R"({"version": ")" + version + R"(", "notes": "Fixes", "pub_date": )" +
         R"("2024-05-01T12:30:00Z", "platforms": {")" + key +
         R"(": {"signature": "sig", "url": ")" + url + R"("}}})";
}

}  // namespace parvane::update
