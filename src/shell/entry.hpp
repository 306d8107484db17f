#pragma once

#include <functional>

#include "appdef/app_definition.hpp"
#include "framework/app.hpp"

namespace parvane::shell {

// What the entry point assembles; the executable passes the real parts, test hosts their own.
struct ShellParts {
  std::function<appdef::AppDefinition()> build_definition;
  framework::SetupStep setup;
};

// Installs the crash hook, assembles the application in its fixed order, builds the definition
// on its own thread and runs the event loop. Never returns: the process ends with the loop's
// exit code, or with 101 after a fatal error.
[[noreturn]] void run_shell(const ShellParts& parts);

}  // namespace parvane::shell
