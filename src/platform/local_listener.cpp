#include "platform/os.hpp"

// The parts of LocalListener that every platform shares; each platform has its own stop().

namespace parvane::os {

LocalListener::LocalListener(LocalListener&& other) noexcept : state_(std::move(other.state_)) {}

LocalListener& LocalListener::operator=(LocalListener&& other) noexcept {
  if (this != &other) {
    stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

LocalListener::~LocalListener() {
  stop();
}

}  // namespace parvane::os
