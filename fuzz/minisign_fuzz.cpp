// The minisign key and signature readers and the whole verification, on any input: the first
// byte picks what the rest is fed to.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/minisign.hpp"
#include "update/verified_package.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      (void)parvane::update::parse_minisign_public_key(text);
      break;
    case 1:
      (void)parvane::update::parse_minisign_signature(text);
      break;
    default: {
      // Package, signature and key split at the first two NUL bytes.
      const std::size_t first = text.find('\0');
      const std::size_t second =
          first == std::string_view::npos ? first : text.find('\0', first + 1);
      if (second != std::string_view::npos) {
        (void)parvane::update::verify_update_signature(text.substr(0, first),
                                                       text.substr(first + 1, second - first - 1),
                                                       text.substr(second + 1));
      }
    }
  }
  return 0;
}
