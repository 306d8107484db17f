#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace parvane::shell {

inline constexpr std::chrono::milliseconds kTcpRetryDelay{120};

// What a readiness wait needs from the world; the real one uses the monotonic clock, one
// blocking loopback connect per attempt and a plain sleep.
struct TcpProbe {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<bool(const std::string& host, std::uint16_t port)> connect_once;
  // The pause between attempts. False ends the wait at once, as a timeout: there is nothing left
  // to wait for (the server has ended, say).
  std::function<bool(std::chrono::milliseconds)> pause;
};

// `pause` may be given to end the wait early; the default only sleeps.
TcpProbe real_tcp_probe(std::function<bool(std::chrono::milliseconds)> pause = {});

// True as soon as one connection to host:port is established (it is closed at once, nothing is
// sent); false once the deadline has passed. The first attempt is immediate and the deadline is
// tested only before an attempt, so an attempt that starts in time always runs to its end. A
// pause that says to stop ends it with false too.
bool wait_for_tcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds limit,
                  const TcpProbe& probe = real_tcp_probe());

}  // namespace parvane::shell
