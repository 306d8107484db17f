// Z85 text from outside (a key read back, a header) must decode or fail cleanly, and whatever
// decodes must encode back to the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "bridge/z85.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parvane::bridge;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto decoded = z85_decode(text)) {
    auto encoded = z85_encode(*decoded);
    if (!encoded || *encoded != text) {
      std::abort();
    }
  }
  const std::span<const std::uint8_t> bytes(data, size - size % 4);
  auto encoded = z85_encode(bytes);
  if (!encoded) {
    std::abort();
  }
  auto decoded = z85_decode(*encoded);
  if (!decoded || !std::equal(decoded->begin(), decoded->end(), bytes.begin(), bytes.end())) {
    std::abort();
  }
  return 0;
}
