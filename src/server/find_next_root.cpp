#include "server/find_next_root.hpp"

#include <array>

#include "platform/os.hpp"

namespace parvane::server {
namespace {

// Each packaging of the web application left it at a different depth; a newer layout must keep
// winning over a stale copy of an older one, so the order is part of the contract.
std::array<std::filesystem::path, 9> candidates(const std::filesystem::path& base) {
  return {
      base / "next",
      base / "resources" / "next",
      base / "desktop" / "next",
      base / "resources" / "desktop" / "next",
      base / "_up_" / "desktop" / "next",
      base / "resources" / "_up_" / "desktop" / "next",
      base / "resources" / "resources" / "next",
      base / "resources" / "resources" / "desktop" / "next",
      base / "resources" / "resources" / "_up_" / "desktop" / "next",
  };
}

}  // namespace

std::optional<std::filesystem::path> find_next_root(const std::filesystem::path& base) {
  for (const std::filesystem::path& candidate : candidates(base)) {
    if (os::path_exists(candidate / "server.js")) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace parvane::server
