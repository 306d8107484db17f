#include "shell/setup_shell.hpp"

#include "shell/startup_log.hpp"

namespace parvane::shell {

Result<void> setup_shell(platform::App&) {
  write_startup_log("mode=production");
  return {};
}

}  // namespace parvane::shell
