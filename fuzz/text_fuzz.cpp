// UTF-8 handling of text that comes from files and the environment (the key file, paths,
// variables), and the command line a restarted program reads back from an installer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.hpp"
#include "platform/windows_command_line.hpp"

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
  // WTF-8 comes back unchanged through UTF-16, and so does a whole argument list through the
  // one argument an installer carries.
  if (const std::optional<std::u16string> units = wtf8_to_utf16(input)) {
    if (utf16_to_wtf8(*units) != input) {
      std::abort();
    }
    const std::vector<std::string> arguments = {std::string(input), "x"};
    const std::string carried = parvane::os::encode_command_line_argument(
        *wtf8_to_utf16(parvane::os::join_windows_arguments(arguments)));
    if (parvane::os::decode_command_line_argument(carried) != arguments) {
      std::abort();
    }
  }
  (void)parvane::os::decode_command_line_argument(input);
  return 0;
}
