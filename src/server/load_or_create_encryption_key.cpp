#include "server/load_or_create_encryption_key.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>

#include "platform/os.hpp"
#include "platform/panic.hpp"
#include "platform/text.hpp"

namespace parvane::server {
namespace {

std::string generate_key() {
  std::array<std::uint8_t, 32> bytes{};
  if (Result<void> filled = os::fill_random(bytes); !filled) {
    // A key from anything weaker would protect nothing.
    panic("random source failed: " + filled.error().full_text());
  }
  std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL)> encoded{};
  sodium_bin2base64(encoded.data(), encoded.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  sodium_memzero(bytes.data(), bytes.size());
  return std::string(encoded.data());
}

}  // namespace

Result<std::string> load_or_create_encryption_key(const std::filesystem::path& app_data_dir) {
  const std::filesystem::path key_path = app_data_dir / kEncryptionKeyFileName;
  if (Result<std::string> content = os::read_file(key_path); content) {
    if (!text::is_valid_utf8(content.value())) {
      return Error("The encryption key file " + os::path_to_text(key_path) +
                   " is not valid UTF-8 text");
    }
    if (std::string_view key = text::trim_unicode_whitespace(content.value()); !key.empty()) {
      return std::string(key);
    }
  } else if (os::path_exists(key_path)) {
    // The message alone reaches the start-failure dialog, so it carries the reason too.
    return Error("Cannot read the encryption key file " + os::path_to_text(key_path) + ": " +
                 content.error().full_text());
  }

  std::string key = generate_key();
  // The write is atomic so that a crash mid-write cannot leave a truncated key behind, which
  // would be read back as a valid key that decrypts nothing. Failing to store is not an error:
  // the key still serves this start.
  (void)os::replace_file_atomically(key_path, key, /*owner_only=*/true);
  return key;
}

}  // namespace parvane::server
