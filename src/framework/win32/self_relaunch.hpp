#pragma once

#include "platform/result.hpp"

namespace parvane::framework::win32 {

// Starts the running executable again, detached, with this process's arguments, working folder
// and environment.
Result<void> relaunch_self();

}  // namespace parvane::framework::win32
