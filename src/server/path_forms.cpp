/*
 * Applies one finder to two spellings of the same folder and pairs the path it found with its form
 * without the prefix.
 */
#include "server/path_forms.hpp"

#include "server/strip_verbatim_prefix.hpp"

namespace parvane::server {

std::optional<PathForms> find_in_two_passes(PathFinder find, const PathForms& resource_dir) {
  std::optional<std::filesystem::path> found = find(resource_dir.raw);
  if (!found) {
    found = find(resource_dir.normalised);
  }
  if (!found) {
    return std::nullopt;
  }
  return PathForms{*found, strip_verbatim_prefix(*found)};
}

}  // namespace parvane::server
