#pragma once

// Fatal errors. panic() runs the process-wide hook at the raise site, then unwinds to the
// boundary of its thread: the process entry turns that into exit code 101, a worker thread's
// boundary ends only that thread, and the event loop stops and exits with 101.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/source_location.hpp"

namespace parvane {

inline constexpr int kFatalExitCode = 101;

struct PanicInfo {
  std::string file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  // The payload when it is text; empty for a fatal error that carries something else.
  std::optional<std::string> message;
};

using PanicHook = void (*)(const PanicInfo&);

// Installs `hook` for every fatal error on every thread, replacing whatever was there, and a
// terminate handler that routes uncaught exceptions to it.
void set_panic_hook(PanicHook hook);

// Thrown by panic() after the hook ran. Not a std::exception, so that ordinary handlers
// cannot swallow it; only thread boundaries (catch_panic) and the entry point catch it.
struct PanicUnwind {};

[[noreturn]] void panic(std::string message, SourceLocation location = SourceLocation::current());

// A fatal error whose payload is not text.
[[noreturn]] void panic_without_message(SourceLocation location = SourceLocation::current());

// Runs `body` as a thread boundary: returns true when it finished, false when it ended in a
// fatal error (the hook has already run for it).
template <class Body>
bool catch_panic(Body&& body) {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const PanicUnwind&) {
    return false;
  }
}

}  // namespace parvane
