#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace parvane::server {

struct PickedPort {
  std::uint16_t port = 0;
  // Why the port this data folder's server answered on last time is not the one picked; nullopt
  // when it is.
  std::optional<std::string> reuse_error;
};

// A loopback port that was free a moment ago; the server binds it itself. The port recorded in
// `app_data_dir` (the one its server answered on last time) comes first, so that the page's
// origin, and what the page stored under it, stays the same from start to start; when there is
// none, or it cannot be bound, the system picks one. Without a port there is nothing to show,
// so failure of the system's pick is fatal.
PickedPort pick_free_port(const std::filesystem::path& app_data_dir);

}  // namespace parvane::server
