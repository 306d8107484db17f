#pragma once

// What starts once the application has ended: a new copy of itself (a restart), an installer
// (the hand-off of an update). One ending for both: the loop ends, the exit hooks run on the main
// thread, the windows go, and only then does the successor start, so that it finds the server
// stopped, the instance lock free and no window of this copy left to bring to the front.

#include <functional>
#include <string>

#include "platform/result.hpp"

namespace parvane::framework {

struct Successor {
  // What it is, for the report of a failure to start it ("the restarted program").
  std::string name;
  // Starts it, detached, to outlive this process. Main thread, after the exit hooks, once the
  // windows have gone; the callable lives until the process ends.
  std::function<Result<void>()> start;
};

// The running executable again, with this process's arguments (the program itself left out),
// working folder and environment: the successor of a restart.
Successor restarted_self();

}  // namespace parvane::framework
