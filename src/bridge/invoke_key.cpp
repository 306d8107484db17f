/*
 * Makes a key by encoding random bytes as text, and later checks candidates against that text.
 */
#include "bridge/invoke_key.hpp"

#include <array>
#include <cstdint>

#include "bridge/z85.hpp"
#include "platform/os.hpp"

namespace parvane::bridge {

Result<InvokeKey> InvokeKey::generate() {
  std::array<std::uint8_t, 16> bytes{};
  PARVANE_TRY(os::fill_random(bytes));
  PARVANE_TRY_ASSIGN(std::string text, z85_encode(bytes));
  return InvokeKey(std::move(text));
}

bool InvokeKey::matches(std::string_view candidate) const {
  if (candidate.size() != text_.size()) {
    return false;
  }
  unsigned char difference = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // OR gathers the differences, so a mismatch stays set while the loop runs on to the end.
    difference |= static_cast<unsigned char>(text_[i] ^ candidate[i]);
  }
  return difference == 0;
}

}  // namespace parvane::bridge
