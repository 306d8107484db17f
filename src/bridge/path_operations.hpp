#pragma once

// The path plug-in's operations. They work on the text alone, never on the file system, with
// the rules of the platform the descriptor names, so that Windows rules are tested anywhere.

#include <string>
#include <string_view>
#include <vector>

#include "appdef/platform_descriptor.hpp"
#include "platform/result.hpp"

namespace parvane::bridge {

using appdef::PathStyle;

bool path_is_absolute(std::string_view path, PathStyle style);
// Resolves "." and ".." without touching the disk; "." for an empty result.
std::string normalize_path(std::string_view path, PathStyle style);
// Each absolute (on Windows: rooted or drive-prefixed) part replaces what came before.
std::string join_paths(const std::vector<std::string>& parts, PathStyle style);
// join_paths onto `current_dir`, so the result is absolute whenever `current_dir` is.
std::string resolve_paths(std::string_view current_dir, const std::vector<std::string>& parts,
                          PathStyle style);
Result<std::string> path_basename(std::string_view path, std::string_view strip_extension,
                                  PathStyle style);
Result<std::string> path_dirname(std::string_view path, PathStyle style);
Result<std::string> path_extname(std::string_view path, PathStyle style);

}  // namespace parvane::bridge
