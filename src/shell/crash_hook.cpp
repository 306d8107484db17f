/*
 * Turns the details of a fatal error into one startup-log entry and one dialog. install_crash_hook
 * registers crash_hook, which builds both texts with the other functions here.
 */
#include "shell/crash_hook.hpp"

#include "appdef/app_values.hpp"
#include "shell/error_dialog.hpp"
#include "shell/startup_log.hpp"

namespace parvane::shell {

std::string crash_caption(std::string_view product_name) {
  return std::string(product_name) + " crashed";
}

std::string crash_text(std::string_view product_name) {
  const std::string product(product_name);
  return product + " failed to start. Check desktop-startup.log in LocalAppData\\" + product + ".";
}

std::string describe_fatal_error(const PanicInfo& info) {
  std::string description = "fatal error at " + info.file + ":" + std::to_string(info.line) + ":" +
                            std::to_string(info.column);
  if (info.message) {
    description += ":\n" + *info.message;
  }
  return description;
}

void crash_hook(const PanicInfo& info) {
  // The entry is written before the dialog opens, because the dialog blocks until the user
  // dismisses it and the process may be ended meanwhile.
  write_startup_log("panic=" + describe_fatal_error(info));
  show_error_dialog(crash_caption(appdef::kProductName), crash_text(appdef::kProductName));
}

void install_crash_hook() {
  set_panic_hook(crash_hook);
}

}  // namespace parvane::shell
