#pragma once

// A server that ends on its own while the shell runs leaves a window on a dead address, which
// whatever binds the port next would fill. The shell notices at once and ends instead.

#include <string_view>

#include "framework/app.hpp"
#include "platform/os.hpp"

namespace parvane::shell {

inline constexpr std::string_view kServerStoppedCaption = "Parvane stopped";
inline constexpr std::string_view kServerStoppedFirstLine =
    "The local server stopped unexpectedly.";

// The startup-log line that tells how the server ended.
std::string server_exit_log_line(std::string_view how);

// Watches the server process `server_id` through `watch` from a thread of its own. If it ends
// while ServerState still holds it (nobody stopped it on purpose), the shell, on its main thread,
// logs how it ended, destroys every window, shows an error dialog that points to the logs and
// ends with kFatalExitCode.
void watch_server_exit(framework::App& app, os::ProcessExitWatch watch, int server_id);

}  // namespace parvane::shell
