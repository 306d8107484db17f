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
  // Moves the handle out only when it is the process with id `id`: a process that was already
  // taken out (to be stopped on purpose) is not taken again.
  std::optional<os::Process> take_if(int id);

 private:
  // Held only to move the handle in or out, never while a process is stopped or awaited.
  std::mutex lock_;
  std::optional<os::Process> child_;
};

}  // namespace parvane::shell
