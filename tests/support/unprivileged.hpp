#pragma once

#include <functional>

namespace parvane::testing {

// In a forked child, before it runs anything: drops root to the user "nobody" (its groups too)
// when the tests run as root, so that file modes are enforced as they are for a normal user.
// False when root could not be dropped.
bool drop_root_in_child();

// Runs `body` in a forked child that has dropped root as above. Returns the child's exit code
// (body's result), or -1 when the child died otherwise.
int run_unprivileged(const std::function<int()>& body);

}  // namespace parvane::testing
