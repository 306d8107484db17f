#pragma once

// Keeps a page from flooding the shell's error output: at most `burst` lines of each kind pass
// in each `period`, and one more that says lines are being left out; the rest are counted, and
// the next line of that kind that passes says how many were left out. Kinds are counted apart so
// that a flood of one (refused calls, say) cannot hide the rarer line of another (a refused
// navigation) that tells what the page was up to.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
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

  // Hands `line` to `output` unless this period's lines of `kind` are spent.
  void write(const std::function<void(std::string_view)>& output, std::string_view kind,
             std::string line);
  // The same, for lines of one kind only.
  void write(const std::function<void(std::string_view)>& output, std::string line) {
    write(output, {}, std::move(line));
  }

 private:
  struct Budget {
    Clock::time_point period_start{};
    std::size_t written = 0;
    std::size_t suppressed = 0;
  };

  std::size_t burst_;
  Clock::duration period_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, Budget, std::less<>> budgets_;
};

}  // namespace parvane::bridge
