/*
 * Probes two fixed places and returns the first that exists, so a copy directly in the base hides
 * one under resources.
 */
#include "server/find_node_exe.hpp"

#include "platform/os.hpp"

namespace parvane::server {

std::optional<std::filesystem::path> find_node_exe(const std::filesystem::path& base) {
  for (const std::filesystem::path& candidate :
       {base / kNodeRuntimeName, base / "resources" / kNodeRuntimeName}) {
    if (os::path_exists(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace parvane::server
