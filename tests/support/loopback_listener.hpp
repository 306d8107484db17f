#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace parvane::testing {

// Another program's TCP listener on 127.0.0.1, as long as the object lives. It accepts nothing by
// itself: a connection completes in its backlog and no answer ever comes.
class LoopbackListener {
 public:
  // A program that takes a port the moment its last user has left it (a closed connection's
  // TIME_WAIT included), trying for up to `patience`.
  struct Squat {
    std::chrono::milliseconds patience{0};
  };

  explicit LoopbackListener(std::uint16_t port = 0);  // 0: the system's choice
  LoopbackListener(std::uint16_t port, Squat squat);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool listening() const { return listening_; }
  std::uint16_t port() const { return port_; }
  // The connection waiting in the backlog, or -1.
  int accept() const;
  // True when something connects within `wait`.
  bool visited_within(std::chrono::milliseconds wait) const;

 private:
  LoopbackListener(std::uint16_t port, std::optional<Squat> squat);

  int fd_;
  bool listening_ = false;
  std::uint16_t port_ = 0;
};

}  // namespace parvane::testing
