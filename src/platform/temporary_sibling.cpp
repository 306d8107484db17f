#include <array>

#include "platform/os.hpp"
#include "platform/text.hpp"

namespace parvane::os {

fs::path temporary_sibling(const fs::path& path) {
  std::array<std::uint8_t, 8> random{};
  if (!fill_random(random)) {
    random.fill(0);  // the exclusive create still keeps a clash from overwriting anything
  }
  // Built from path pieces, not text, so that any file name survives unchanged; one piece at a
  // time, because GCC 12 at -O3 reports a false -Wrestrict overlap for "." + string.
  fs::path name = ".";
  name += path.filename();
  name += ".";
  name += text::to_hex(random);
  name += ".tmp";
  return path.parent_path() / name;
}

}  // namespace parvane::os
