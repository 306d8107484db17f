#pragma once

#include <filesystem>
#include <optional>

namespace parvane::server {

// The folder under `base` that holds the web application's `server.js`, tried in the order of
// the layouts that packaging has produced over time; nullopt when none holds it.
std::optional<std::filesystem::path> find_next_root(const std::filesystem::path& base);

}  // namespace parvane::server
