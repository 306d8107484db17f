// UTF-8 handling of text that comes from files and the environment (the key file, paths,
// variables).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parvane::text;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string lossy = utf8_lossy(input);
  if (!is_valid_utf8(lossy) || (is_valid_utf8(input) != (lossy == input))) {
    std::abort();
  }
  const std::string_view trimmed = trim_unicode_whitespace(lossy);
  if (!is_valid_utf8(trimmed) || trim_unicode_whitespace(trimmed) != trimmed) {
    std::abort();
  }
  if (utf16_to_utf8_lossy(utf8_to_utf16(lossy)) != lossy) {
    std::abort();
  }
  return 0;
}
