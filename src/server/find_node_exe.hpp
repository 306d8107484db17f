#pragma once

#include <filesystem>
#include <optional>

namespace parvane::server {

// The file name of the shipped JavaScript runtime on this platform.
#ifdef _WIN32
inline constexpr const char* kNodeRuntimeName = "node.exe";
#else
inline constexpr const char* kNodeRuntimeName = "node";
#endif

// The shipped runtime directly in `base`, else in `base`/resources; nullopt when in neither.
std::optional<std::filesystem::path> find_node_exe(const std::filesystem::path& base);

}  // namespace parvane::server
