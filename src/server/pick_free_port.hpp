#pragma once

#include <cstdint>

namespace parvane::server {

// A loopback port that was free a moment ago; the server binds it itself. Without a port there
// is nothing to show, so failure is fatal.
std::uint16_t pick_free_port();

}  // namespace parvane::server
