/*
 * Falls through three sources in order, dropping a failed executable lookup instead of reporting
 * it.
 */
#include "server/resolve_resource_dir.hpp"

#include "platform/os.hpp"

namespace parvane::server {

std::filesystem::path resolve_resource_dir(
    const std::optional<std::filesystem::path>& reported_by_shell) {
  if (reported_by_shell) {
    return *reported_by_shell;
  }
  if (Result<std::filesystem::path> executable = os::executable_path(); executable) {
    return executable->parent_path() / "resources";
  }
  // Being relative, this depends on the working directory when used.
  return "resources";
}

}  // namespace parvane::server
