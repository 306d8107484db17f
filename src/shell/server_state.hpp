#pragma once

// The one place where the shell keeps the running local server process.

#include <mutex>
#include <optional>

#include "platform/os.hpp"

namespace parvane::shell {

class ServerState {
 public:
  // Puts `child` in the slot. A handle already there is released without stopping its process.
  void store(os::Process child);
  // Moves the handle out, leaving the slot empty.
  std::optional<os::Process> take();

 private:
  // Held only to move the handle in or out, never while a process is stopped or awaited.
  std::mutex lock_;
  std::optional<os::Process> child_;
};

}  // namespace parvane::shell
