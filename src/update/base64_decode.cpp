/*
 * Decodes base64 with libsodium and insists that the whole text was used: given an end pointer,
 * the library reports where it stopped instead of failing on trailing characters.
 */
#include "update/base64_decode.hpp"

#include <sodium.h>

namespace parvane::update {

Result<std::string> decode_base64(std::string_view text) {
  // Rounded up, then cut to the real length: 8 characters get 9 bytes and decode to at most 6.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return Error("invalid base64 text: expected standard base64 with padding");
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace parvane::update
