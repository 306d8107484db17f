/*
 * Looks up the budget of a line's kind, starts a new period when the old one has run out, and then
 * either counts the line or passes it on.
 */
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
    if (budget.written == burst_) {
      ++budget.suppressed;
      return;
    }
    ++budget.written;
    // The count outlives its period: with a burst of 2, five quick lines pass two, and the next
    // period's first line reports 3.
    if (budget.suppressed > 0) {
      line += " (" + std::to_string(budget.suppressed) + " similar lines left out)";
      budget.suppressed = 0;
    }
  }
  // Called after the lock is released, so a slow output does not hold up other threads.
  output(line);
}

}  // namespace parvane::bridge
