#pragma once

// What every benchmark run needs: a clock comparable across processes, an environment of its
// own, and a way to start programs in it.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bench {

using Env = std::map<std::string, std::string>;

// CLOCK_REALTIME in nanoseconds: the one clock that the shell, its server and the probes share.
long long realtime_ns();

// The current environment with HOME and the XDG folders moved under `root`, so that no run sees
// another's data, caches or profiles.
Env fresh_environment(const std::filesystem::path& root);

// Starts `argv` (argv[0] looked up on PATH) in a session of its own, so that its whole tree can be
// found and ended, with standard input from /dev/null and both outputs appended to `output`.
// A program that cannot be started ends the benchmark.
pid_t spawn(std::vector<std::string> argv, const Env& env, const std::filesystem::path& output);

}  // namespace bench
