#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace parvane::testing {

// JSON text of 6 MiB whose bulk is made by `item` (numbered, joined by commas): large enough
// that what it costs stands out from the allocator's own, and quick to parse in a debug build.
inline std::string large_json_text(const std::string& head,
                                   const std::function<std::string(int)>& item,
                                   const std::string& tail) {
  std::string text = head;
  for (int n = 0; text.size() < 6 * (std::size_t{1} << 20); ++n) {
    text += (n == 0 ? "" : ",") + item(n);
  }
  return text + tail;
}

}  // namespace parvane::testing
