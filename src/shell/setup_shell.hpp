#pragma once

#include "platform/window_shell.hpp"

namespace parvane::shell {

// The setup step: starts the local server, waits for it and opens the main window on it.
Result<void> setup_shell(platform::App& app);

}  // namespace parvane::shell
