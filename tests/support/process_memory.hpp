#pragma once

// What /proc says of a process's memory (Linux), for tests that hold a process to a bound: the
// test's own, or a program it started while a page attacks it.

#include <chrono>
#include <string>

namespace parvane::testing {

// A field of /proc/<pid>/status, in KiB; -1 when it cannot be read.
long status_kib(int pid, const std::string& field);

// Sets the process's peak resident set back to what it holds now, so that the next peak is the
// attack's own.
void reset_peak(int pid);

// The process's resident set once it has come down to `bound_kib`, or what it holds when
// `patience` has passed: allocators give freed memory back to the system in the background, a
// moment after it is freed.
long resident_kib_once_below(int pid, long bound_kib, std::chrono::milliseconds patience);

}  // namespace parvane::testing
