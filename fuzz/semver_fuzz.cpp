// Versions read from the update feed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "appdef/semver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  parvane::Result<parvane::SemVer> version = parvane::parse_semver(input);
  if (version.ok()) {
    // The canonical form reads back as the same version.
    parvane::Result<parvane::SemVer> again = parvane::parse_semver(version->to_string());
    if (!again.ok() || !(again.value() == version.value())) {
      std::abort();
    }
  }
  return 0;
}
