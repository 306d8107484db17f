#pragma once

#include <cstdint>

namespace parvane::testing {

// How far this process's resident memory rose above where it stood when the object was made:
// the kernel's peak is reset then (Linux, /proc/self/clear_refs), so earlier peaks do not count.
class PeakMemoryGrowth {
 public:
  PeakMemoryGrowth();
  std::uint64_t bytes() const;

 private:
  std::uint64_t start_ = 0;
};

}  // namespace parvane::testing
