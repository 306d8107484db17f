#pragma once

// The crash hook: every fatal error, on any thread, leaves a "panic=" entry in the startup log
// and shows the crash dialog.

#include <string>
#include <string_view>

#include "platform/panic.hpp"

namespace parvane::shell {

inline constexpr std::string_view kCrashCaption = "Parvane crashed";
// The dialog always names the current log folder, wherever the entries went.
inline constexpr std::string_view kCrashText =
    "Parvane failed to start. Check desktop-startup.log in LocalAppData\\Parvane.";

// "fatal error at <file>:<line>:<column>", then ":\n<message>" when the payload is text.
std::string describe_fatal_error(const PanicInfo& info);

void crash_hook(const PanicInfo& info);

// Makes crash_hook the process-wide hook, replacing any other reporting.
void install_crash_hook();

}  // namespace parvane::shell
