#pragma once

#include <chrono>
#include <string_view>

#include "framework/app.hpp"

namespace parvane::shell {

inline constexpr std::chrono::seconds kServerReadinessLimit{20};

inline constexpr std::string_view kStartFailureCaption = "Parvane failed to start";
inline constexpr std::string_view kLaunchFailureHint =
    "If you installed from the build output folder, install from dist-desktop instead.";
inline constexpr std::string_view kTimeoutFirstLine =
    "Timed out waiting for the local server to start.";
inline constexpr std::string_view kTimeoutHint = "Next server log is in the app data directory.";
inline constexpr std::string_view kTimeoutError = "Timed out waiting for Next server to start";

// The setup step: starts the local server, records it in ServerState, waits until it accepts
// connections and opens the main window on it. Both expected failures (the launch fails, the
// server is not ready in time, which includes a server that ends while it is awaited) are logged
// and shown in the start-failure dialog before the step returns its error. Every failure after
// the launch stops the server first. A start that finds another shell running on the same data
// folder asks it to show its window and ends the loop with 0, starting nothing.
Result<void> setup_shell(framework::App& app);

}  // namespace parvane::shell
