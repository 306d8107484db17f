/*
 * Prefers the latest recorded port and falls back to one the system picks, keeping the reason the
 * first choice failed.
 */
#include "server/pick_free_port.hpp"

#include "platform/os.hpp"
#include "platform/panic.hpp"
#include "server/port_record.hpp"

namespace parvane::server {
namespace {

Result<std::uint16_t> recorded_port_if_free(const std::filesystem::path& app_data_dir) {
  Result<std::vector<std::uint16_t>> recorded = read_port_record(app_data_dir);
  if (!recorded) {
    return recorded.error();
  }
  // A successful read holds at least one port, because parsing fails when the first line is not
  // one, so front() has an element.
  return os::probe_free_loopback_port(recorded->front());
}

}  // namespace

PickedPort pick_free_port(const std::filesystem::path& app_data_dir) {
  Result<std::uint16_t> recorded = recorded_port_if_free(app_data_dir);
  if (recorded) {
    return PickedPort{.port = recorded.value(), .reuse_error = std::nullopt};
  }
  Result<std::uint16_t> port = os::probe_free_loopback_port();
  if (!port) {
    panic(port.error().full_text());
  }
  // A recorded port has already returned above, so error() is there to read.
  return PickedPort{.port = port.value(), .reuse_error = recorded.error().full_text()};
}

}  // namespace parvane::server
