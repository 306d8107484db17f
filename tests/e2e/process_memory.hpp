#pragma once

// What /proc says of a process's memory, for tests that hold the shell to a bound while a page
// attacks it.

#include <fstream>
#include <string>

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

}  // namespace parvane::testing
