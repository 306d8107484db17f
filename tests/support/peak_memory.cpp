#include "support/peak_memory.hpp"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <string>

#include "support/process_memory.hpp"

namespace parvane::testing {
namespace {

// A "Name:   123 kB" line of this process's status, in bytes.
std::uint64_t status_bytes(const std::string& name) {
  const long kib = status_kib(::getpid(), name);
  if (kib < 0) {
    ADD_FAILURE() << "no " << name << " in /proc/self/status";
    return 0;
  }
  return static_cast<std::uint64_t>(kib) * 1024;
}

}  // namespace

PeakMemoryGrowth::PeakMemoryGrowth() {
  // Memory freed earlier and still held by the allocator goes back to the system first: reused,
  // it would hide growth, and the figure would tell of what the test did before.
  malloc_trim(0);
  reset_peak(::getpid());
  start_ = status_bytes("VmRSS");
}

std::uint64_t PeakMemoryGrowth::bytes() const {
  const std::uint64_t peak = status_bytes("VmHWM");
  // The subtraction is unsigned and would wrap if the peak were lower.
  return peak > start_ ? peak - start_ : 0;
}

}  // namespace parvane::testing
