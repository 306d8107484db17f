/*
 * Opens a TCP listener on the loopback address and reports through listening_ whether that worked.
 * Two short constructors lead to the one that binds, listens and reads the port back; the socket
 * is closed on destruction.
 */
#include "support/loopback_listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/child_process.hpp"

namespace parvane::testing {

LoopbackListener::LoopbackListener(std::uint16_t port) : LoopbackListener(port, std::nullopt) {}

LoopbackListener::LoopbackListener(std::uint16_t port, Squat squat)
    : LoopbackListener(port, std::optional<Squat>(squat)) {}

LoopbackListener::LoopbackListener(std::uint16_t port, std::optional<Squat> squat)
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  // SO_REUSEADDR lets the bind succeed while old connections on the port linger in TIME_WAIT. It
  // has to be set before the bind.
  if (squat) {
    const int reuse = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const auto bind_port = [&] {
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  };
  // With a squat, a failed first bind is tried again until its patience runs out; without one, the
  // first failure is final.
  listening_ =
      (bind_port() || (squat && wait_until(bind_port, squat->patience))) && ::listen(fd_, 8) == 0;
  socklen_t length = sizeof address;
  // Port 0 lets the system choose, so the real number has to be read back from the socket.
  if (listening_ && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port_ = ntohs(address.sin_port);
  }
}

LoopbackListener::~LoopbackListener() {
  ::close(fd_);
}

int LoopbackListener::accept() const {
  return ::accept(fd_, nullptr, nullptr);
}

// A waiting connection makes the socket readable. It is not taken here, so accept() can still
// fetch it. As poll has it, a negative wait has no limit.
bool LoopbackListener::visited_within(std::chrono::milliseconds wait) const {
  pollfd watched{.fd = fd_, .events = POLLIN, .revents = 0};
  return ::poll(&watched, 1, static_cast<int>(wait.count())) > 0;
}

}  // namespace parvane::testing
