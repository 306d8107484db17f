#include "bridge/log_limiter.hpp"

namespace parvane::bridge {

void LogLimiter::write(const std::function<void(std::string_view)>& output, std::string_view kind,
                       std::string line) {
  {
    const std::lock_guard lock(mutex_);
    auto found = budgets_.find(kind);
    if (found == budgets_.end()) {
      found = budgets_.emplace(std::string(kind), Budget{}).first;
    }
    Budget& budget = found->second;
    const Clock::time_point now = now_();
    if (budget.written == 0 || now - budget.period_start >= period_) {
      budget.period_start = now;
      budget.written = 0;
    }
    if (budget.written > burst_) {
      ++budget.suppressed;
      return;
    }
    if (budget.suppressed > 0) {
      line += " (" + std::to_string(budget.suppressed) + " similar lines left out)";
      budget.suppressed = 0;
    }
    if (budget.written == burst_) {
      // The first line past the burst says that lines are being left out, so that a flood that
      // ends within the period is still seen as one; their count comes with the next line.
      const auto period_ms = std::chrono::duration_cast<std::chrono::milliseconds>(period_);
      line += " (similar lines left out for up to " + std::to_string(period_ms.count()) + " ms)";
    }
    ++budget.written;
  }
  output(line);
}

}  // namespace parvane::bridge
