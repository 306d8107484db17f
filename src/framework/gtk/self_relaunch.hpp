#pragma once

#include "platform/result.hpp"

namespace parvane::framework::gtk {

// Starts the running executable again, detached, with this process's arguments (the program
// itself left out), environment and working folder. Does not wait for it.
Result<void> relaunch_self();

}  // namespace parvane::framework::gtk
