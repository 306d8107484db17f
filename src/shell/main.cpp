/*
 * Hands the real definition builder and setup step to run_shell, which never returns.
 */
#include "appdef/build_app_definition.hpp"
#include "shell/entry.hpp"
#include "shell/setup_shell.hpp"

int main() {
  parvane::shell::run_shell({
      .build_definition = parvane::appdef::build_app_definition,
      .setup = parvane::shell::setup_shell,
  });
}
