#include "shell/wait_for_tcp.hpp"

#include <thread>

#include "platform/os.hpp"

namespace parvane::shell {

TcpProbe real_tcp_probe() {
  return {
      .now = [] { return std::chrono::steady_clock::now(); },
      .connect_once = os::tcp_connect_once,
      .sleep = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); },
  };
}

bool wait_for_tcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds limit,
                  const TcpProbe& probe) {
  const auto deadline = probe.now() + limit;
  while (probe.now() < deadline) {
    if (probe.connect_once(host, port)) {
      return true;
    }
    probe.sleep(kTcpRetryDelay);
  }
  return false;
}

}  // namespace parvane::shell
