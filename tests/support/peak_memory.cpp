#include "support/peak_memory.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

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
      return std::stoull(line.substr(name.size() + 1)) * 1024;
    }
  }
  ADD_FAILURE() << "no " << name << " in /proc/self/status";
  return 0;
}

}  // namespace

PeakMemoryGrowth::PeakMemoryGrowth() {
  // Memory freed earlier and still held by the allocator goes back to the system first: reused,
  // it would hide growth, and the figure would tell of what the test did before.
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  start_ = status_bytes("VmRSS");
}

std::uint64_t PeakMemoryGrowth::bytes() const {
  const std::uint64_t peak = status_bytes("VmHWM");
  return peak > start_ ? peak - start_ : 0;
}

}  // namespace parvane::testing
