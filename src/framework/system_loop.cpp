#include "framework/system_loop.hpp"

#include "platform/panic.hpp"

namespace parvane::framework {

bool SystemLoop::stop(LoopEnd end) {
  {
    const std::lock_guard lock(mutex_);
    if (end_) {
      return false;
    }
    end_ = std::move(end);
  }
  quit();
  return true;
}

void SystemLoop::stop_after_fatal_error() {
  {
    const std::lock_guard lock(mutex_);
    if (!end_) {
      end_.emplace();
    }
    end_->code = kFatalExitCode;
  }
  quit();
}

bool SystemLoop::stopping() const {
  const std::lock_guard lock(mutex_);
  return end_.has_value();
}

LoopEnd& SystemLoop::chosen_end() {
  const std::lock_guard lock(mutex_);
  if (!end_) {
    end_.emplace();
  }
  return *end_;
}

}  // namespace parvane::framework
