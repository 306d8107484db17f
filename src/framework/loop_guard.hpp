#pragma once

// The one boundary every callback from the system's event loop into our code passes through.

#include <exception>
#include <utility>

#include "platform/panic.hpp"

namespace parvane::framework {

// A fatal error ends `loop` with kFatalExitCode (the hook has already run where it was raised).
// Any other exception is a fault for the terminate handler to report: unwinding through the
// system's C frames would be undefined.
template <class Loop, class Body>
void guard_callback(Loop& loop, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const PanicUnwind&) {
    loop.stop_after_fatal_error();
  } catch (...) {
    std::terminate();
  }
}

}  // namespace parvane::framework
