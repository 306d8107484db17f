#pragma once

// The crash hook: every fatal error, on any thread, leaves a "panic=" entry in the startup log
// and shows the crash dialog.

#include <string>
#include <string_view>

#include "platform/panic.hpp"

namespace parvane::shell {

// "<product> crashed".
std::string crash_caption(std::string_view product_name);
// The dialog always names the current log folder, wherever the entries went.
std::string crash_text(std::string_view product_name);

// "fatal error at <file>:<line>:<column>", then ":\n<message>" when the payload is text.
std::string describe_fatal_error(const PanicInfo& info);

void crash_hook(const PanicInfo& info);

// Makes crash_hook the process-wide hook, replacing any other reporting.
void install_crash_hook();

}  // namespace parvane::shell
