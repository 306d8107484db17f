#pragma once

#include <filesystem>
#include <string>

#include "platform/result.hpp"

namespace parvane::server {

inline constexpr const char* kEncryptionKeyFileName = "app-encryption.key";

// The web application's encryption key, kept in `app_data_dir`. A missing or blank key file
// gets a fresh random key (32 bytes, Base64); failing to store it only means the next start
// makes another. A key file that exists but cannot be read as UTF-8 text is an error and is
// left as it is: replacing it would lose the key to everything encrypted with it.
Result<std::string> load_or_create_encryption_key(const std::filesystem::path& app_data_dir);

}  // namespace parvane::server
