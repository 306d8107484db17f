// The release date parser; what it accepts must write back and read again to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/rfc3339.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const parvane::Result<parvane::update::DateTime> parsed = parvane::update::parse_rfc3339(text);
  if (parsed.ok()) {
    const parvane::Result<parvane::update::DateTime> again =
        parvane::update::parse_rfc3339(parvane::update::format_rfc3339(parsed.value()));
    if (!again.ok() || !(again.value() == parsed.value())) {
      std::abort();
    }
  }
  return 0;
}
