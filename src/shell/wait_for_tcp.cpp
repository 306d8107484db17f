/*
 * Polls a TCP port until it accepts a connection, the limit runs out or the pause calls the wait
 * off.
 */
#include "shell/wait_for_tcp.hpp"

#include <thread>

#include "platform/os.hpp"

namespace parvane::shell {

TcpProbe real_tcp_probe(std::function<bool(std::chrono::milliseconds)> pause) {
  if (!pause) {
    pause = [](std::chrono::milliseconds delay) {
      std::this_thread::sleep_for(delay);
      return true;
    };
  }
  return {
      .now = [] { return std::chrono::steady_clock::now(); },
      .connect_once = os::tcp_connect_once,
      .pause = std::move(pause),
  };
}

bool wait_for_tcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds limit,
                  const TcpProbe& probe) {
  const auto deadline = probe.now() + limit;
  while (probe.now() < deadline) {
    if (probe.connect_once(host, port)) {
      return true;
    }
    // With instant refusals and a limit of 300 ms, attempts start at about 0, 120 and 240 ms; the
    // test at 360 ends the wait.
    if (!probe.pause(kTcpRetryDelay)) {
      return false;
    }
  }
  return false;
}

}  // namespace parvane::shell
