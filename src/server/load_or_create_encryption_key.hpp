#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/result.hpp"

namespace parvane::server {

inline constexpr const char* kEncryptionKeyFileName = "app-encryption.key";

// A key file is at most this long; anything longer is not a key this shell wrote.
inline constexpr std::size_t kMaxKeyFileBytes = 64 * 1024;

// The web application's encryption key, kept in `app_data_dir`. A missing or blank key file
// gets a fresh random key (32 bytes, Base64), stored atomically before it is handed out: a key
// that cannot be stored is an error, never a key for this start only. A key file that another
// start creates meanwhile wins over ours. A key file that cannot be read as a key (not a regular
// file, over kMaxKeyFileBytes, not UTF-8, holding a NUL) is an error and is left as it is:
// replacing it would lose the key to everything encrypted with it.
Result<std::string> load_or_create_encryption_key(const std::filesystem::path& app_data_dir);

}  // namespace parvane::server
