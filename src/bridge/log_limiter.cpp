#include "bridge/log_limiter.hpp"

namespace parvane::bridge {

void LogLimiter::write(const std::function<void(std::string_view)>& output, std::string line) {
  {
    const std::lock_guard lock(mutex_);
    const Clock::time_point now = now_();
    if (written_ == 0 || now - period_start_ >= period_) {
      period_start_ = now;
      written_ = 0;
    }
    if (written_ == burst_) {
      ++suppressed_;
      return;
    }
    ++written_;
    if (suppressed_ > 0) {
      line += " (" + std::to_string(suppressed_) + " similar lines left out)";
      suppressed_ = 0;
    }
  }
  output(line);
}

}  // namespace parvane::bridge
