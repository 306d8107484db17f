#pragma once

#include <filesystem>
#include <optional>

namespace parvane::server {

// A path as it was found and its plain form without the extended-length prefix. The raw form is
// what the startup log reports; the normalised form is what is used.
struct PathForms {
  std::filesystem::path raw;
  std::filesystem::path normalised;
};

using PathFinder = std::optional<std::filesystem::path> (*)(const std::filesystem::path& base);

// Runs `find` under the raw resource folder and, only when that finds nothing, under the
// normalised one: some file-system calls refuse the extended-length form, others need it.
std::optional<PathForms> find_in_two_passes(PathFinder find, const PathForms& resource_dir);

}  // namespace parvane::server
