#include "server/pick_free_port.hpp"

#include "platform/os.hpp"
#include "platform/panic.hpp"

namespace parvane::server {

std::uint16_t pick_free_port() {
  Result<std::uint16_t> port = os::probe_free_loopback_port();
  if (!port) {
    panic(port.error().full_text());
  }
  return port.value();
}

}  // namespace parvane::server
