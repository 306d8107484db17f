#pragma once

#include <cstdint>

namespace parvane::testing {

// Under AddressSanitizer, freed memory is held back for a while (its quarantine) and every
// allocation carries shadow memory, so the growth there says little about the code's own use.
// GCC and clang tell of it in different ways.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARVANE_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PARVANE_TEST_UNDER_ASAN)
inline constexpr bool kPeakMemoryIsTelling = false;
#else
inline constexpr bool kPeakMemoryIsTelling = true;
#endif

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
