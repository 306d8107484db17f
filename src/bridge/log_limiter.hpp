#pragma once

// Keeps a page from flooding the shell's error output: at most `burst` lines pass in each
// `period`; the rest are counted, and the next line that passes says how many were left out.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace parvane::bridge {

class LogLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  LogLimiter(std::size_t burst, Clock::duration period,
             std::function<Clock::time_point()> now = Clock::now)
      : burst_(burst), period_(period), now_(std::move(now)) {}

  // Hands `line` to `output` unless this period's lines are spent.
  void write(const std::function<void(std::string_view)>& output, std::string line);

 private:
  std::size_t burst_;
  Clock::duration period_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  Clock::time_point period_start_{};
  std::size_t written_ = 0;
  std::size_t suppressed_ = 0;
};

}  // namespace parvane::bridge
