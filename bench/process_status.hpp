#pragma once

// This process's own memory figures, as the kernel keeps them.

#include <cstdint>

namespace bench {

// A "Name:   123 kB" line of /proc/self/status (VmRSS, VmHWM, RssAnon...), in bytes; 0 when the
// line is not there.
std::uint64_t status_bytes(const char* name);

}  // namespace bench
