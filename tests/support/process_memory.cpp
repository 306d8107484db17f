#include "support/process_memory.hpp"

#include <fstream>
#include <thread>

namespace parvane::testing {

long status_kib(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

void reset_peak(int pid) {
  std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

long resident_kib_once_below(int pid, long bound_kib, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  long resident = status_kib(pid, "VmRSS");
  while (resident >= bound_kib && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    resident = status_kib(pid, "VmRSS");
  }
  return resident;
}

}  // namespace parvane::testing
