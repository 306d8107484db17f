// Folder paths as the system reports them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text.hpp"
#include "server/strip_verbatim_prefix.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string stripped = parvane::server::strip_verbatim_prefix(input).native();
  // The result is the input or a suffix of its text with at most "\\" put back in front.
  if (stripped.size() > parvane::text::utf8_lossy(input).size()) {
    std::abort();
  }
  return 0;
}
