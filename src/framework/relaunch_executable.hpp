#pragma once

#include <string>
#include <vector>

#include "platform/result.hpp"

namespace parvane::framework {

// Starts the running executable again, detached and outliving this process, with `arguments`
// and this process's working folder and environment: the successor of a restart.
Result<void> relaunch_executable(std::vector<std::string> arguments);

}  // namespace parvane::framework
