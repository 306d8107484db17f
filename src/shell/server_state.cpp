/*
 * Keeps one process handle behind a mutex; taking it empties the slot, so of several competing
 * callers only one gets it.
 */
#include "shell/server_state.hpp"

namespace parvane::shell {

void ServerState::store(os::Process child) {
  // Declared outside the locked block so that the old handle is destroyed after the unlock.
  std::optional<os::Process> previous;
  {
    std::lock_guard guard(lock_);
    previous = std::exchange(child_, std::move(child));
  }
}

std::optional<os::Process> ServerState::take() {
  std::lock_guard guard(lock_);
  return std::exchange(child_, std::nullopt);
}

std::optional<os::Process> ServerState::take_if(int id) {
  std::lock_guard guard(lock_);
  if (!child_ || child_->id() != id) {
    return std::nullopt;
  }
  return std::exchange(child_, std::nullopt);
}

}  // namespace parvane::shell
