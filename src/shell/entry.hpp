#pragma once

#include <functional>

#include "platform/app_definition.hpp"
#include "platform/window_shell.hpp"

namespace parvane::shell {

// What the entry point assembles; the executable passes the real parts, test hosts their own.
struct ShellParts {
  std::function<AppDefinition()> build_definition;
  platform::SetupStep setup;
};

// Installs the crash hook, assembles the application in its fixed order, builds the definition
// on its own thread and runs the event loop. Never returns: the process ends with the loop's
// exit code, or with 101 after a fatal error.
[[noreturn]] void run_shell(const ShellParts& parts);

}  // namespace parvane::shell
