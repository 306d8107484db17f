#include "server/load_or_create_encryption_key.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string_view>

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

// What the key path holds: nothing, a blank file, or a key.
struct StoredKey {
  bool present = false;
  std::string key;

  static StoredKey absent() { return {}; }
  static StoredKey of(std::string_view key) { return {true, std::string(key)}; }
};

}  // namespace

Result<std::string> load_or_create_encryption_key(const std::filesystem::path& app_data_dir) {
  const std::filesystem::path key_path = app_data_dir / kEncryptionKeyFileName;
  const std::string shown_path = os::path_to_text(key_path);
  // Every message names the file and carries the reason: the message alone reaches the
  // start-failure dialog.
  const auto key_file_error = [&](const std::string& reason) {
    return Error("The encryption key file " + shown_path + " " + reason);
  };
  const auto store_error = [&](const Error& reason) {
    return Error("Cannot store the encryption key file " + shown_path + ": " + reason.full_text());
  };
  const auto read_stored_key = [&]() -> Result<StoredKey> {
    // Asked first: another start may create the file between a failed read and the question.
    if (!os::path_exists(key_path)) {
      return StoredKey::absent();
    }
    Result<std::string> content = os::read_regular_file(key_path, kMaxKeyFileBytes);
    if (!content) {
      return Error("Cannot read the encryption key file " + shown_path + ": " +
                   content.error().full_text());
    }
    if (!text::is_valid_utf8(content.value())) {
      return key_file_error("is not valid UTF-8 text");
    }
    // The server receives the key through its environment, where a NUL would end it early.
    if (content->find('\0') != std::string::npos) {
      return key_file_error("contains a NUL character");
    }
    return StoredKey::of(text::trim_unicode_whitespace(content.value()));
  };

  Result<StoredKey> stored = read_stored_key();
  if (!stored) {
    return stored.error();
  }
  if (!stored->key.empty()) {
    return std::move(stored->key);
  }

  std::string key = generate_key();
  // A key that is not stored would be lost at the next start, with everything encrypted with it:
  // it is never handed out. The write is atomic, so that a crash mid-write cannot leave a
  // truncated key behind that reads back as valid.
  if (stored->present) {
    // A blank file holds no key to lose.
    if (Result<void> replaced = os::replace_file_atomically(key_path, key, /*owner_only=*/true);
        !replaced) {
      return store_error(replaced.error());
    }
    return key;
  }
  Result<bool> created = os::create_file_atomically(key_path, key, /*owner_only=*/true);
  if (!created) {
    return store_error(created.error());
  }
  if (created.value()) {
    return key;
  }
  // Another start stored its key first: that one is the key from now on.
  sodium_memzero(key.data(), key.size());
  Result<StoredKey> winner = read_stored_key();
  if (!winner) {
    return winner.error();
  }
  if (winner->key.empty()) {
    return key_file_error("cannot be created: something that is not a key is in its place");
  }
  return std::move(winner->key);
}

}  // namespace parvane::server
