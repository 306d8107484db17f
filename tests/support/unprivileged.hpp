#pragma once

#include <functional>

namespace parvane::testing {

// Runs `body` in a forked child that has dropped root (to the user "nobody") when the tests run
// as root, so that file modes are enforced as they are for a normal user. Returns the child's
// exit code (body's result), or -1 when the child died otherwise.
int run_unprivileged(const std::function<int()>& body);

}  // namespace parvane::testing
