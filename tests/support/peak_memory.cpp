/*
 * Takes growth as the peak resident size since construction (VmHWM) minus the resident size at
 * construction (VmRSS).
 */
#include "support/peak_memory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace parvane::testing {
namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes.
std::uint64_t status_bytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) == 0) {
      // stoull skips the blanks and stops before " kB": "VmRSS:   123 kB" gives 123 * 1024 =
      // 125952.
      return std::stoull(line.substr(name.size() + 1)) * 1024;
    }
  }
  ADD_FAILURE() << "no " << name << " in /proc/self/status";
  return 0;
}

}  // namespace

PeakMemoryGrowth::PeakMemoryGrowth() {
  std::ofstream("/proc/self/clear_refs") << "5";
  start_ = status_bytes("VmRSS");
}

std::uint64_t PeakMemoryGrowth::bytes() const {
  const std::uint64_t peak = status_bytes("VmHWM");
  // The subtraction is unsigned and would wrap if the peak were lower.
  return peak > start_ ? peak - start_ : 0;
}

}  // namespace parvane::testing
