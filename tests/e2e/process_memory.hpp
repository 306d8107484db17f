#pragma once

// What /proc says of a process's memory, for tests that hold the shell to a bound while a page
// attacks it.

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace parvane::testing {

// A field of /proc/<pid>/status, in KiB; -1 when it cannot be read.
inline long status_kib(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// Sets the process's peak resident set back to what it holds now, so that the next peak is the
// attack's own.
inline void reset_peak(int pid) {
  std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

// The process's resident set once it has come down to `bound_kib`, or what it holds when
// `patience` has passed: allocators give freed memory back to the system in the background, a
// moment after it is freed.
inline long resident_kib_once_below(int pid, long bound_kib, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  long resident = status_kib(pid, "VmRSS");
  while (resident >= bound_kib && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    resident = status_kib(pid, "VmRSS");
  }
  return resident;
}

}  // namespace parvane::testing
