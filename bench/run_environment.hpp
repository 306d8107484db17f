#pragma once

// What every benchmark run needs: a clock comparable across processes, and an environment of
// its own.

#include <filesystem>
#include <map>
#include <string>

namespace bench {

using Env = std::map<std::string, std::string>;

// CLOCK_REALTIME in nanoseconds: the one clock that the shell, its server and the probes share.
long long realtime_ns();

// The current environment with HOME and the XDG folders moved under `root`, so that no run sees
// another's data, caches or profiles.
Env fresh_environment(const std::filesystem::path& root);

}  // namespace bench
