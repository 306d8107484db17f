/*
 * Runs the callback in a forked child without root and passes its exit status back.
 */
#include "support/unprivileged.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace parvane::testing {

int run_unprivileged(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    // The group goes first: after setuid the process may no longer change it.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      std::_Exit(125);
    }
    std::_Exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace parvane::testing
