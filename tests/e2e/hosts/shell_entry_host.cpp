// The shell's real entry point with a definition builder and setup step chosen by the
// SHELL_ENTRY_HOST_MODE variable, so that tests can drive its fatal-error paths:
//   definition-panics           the definition builder raises a fatal error with a message
//   definition-panics-silently  ... with a payload that is not text
//   insecure-updater            the shipped definition, but with an http update endpoint
//   exit-in-setup               the setup step records how many windows exist and exits with 3
//   setup-fails                 the setup step returns an error
//   worker-panics               the setup step runs a worker thread that raises a fatal error,
//                               waits for it and exits with 4
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "appdef/build_app_definition.hpp"
#include "shell/entry.hpp"

namespace {

using parvane::appdef::AppDefinition;
using parvane::framework::App;

std::string mode() {
  const char* value = std::getenv("SHELL_ENTRY_HOST_MODE");
  return value ? value : "";
}

AppDefinition build_definition() {
  if (mode() == "definition-panics") {
    parvane::panic("the definition could not be built");
  }
  if (mode() == "definition-panics-silently") {
    parvane::panic_without_message();
  }
  AppDefinition definition = parvane::appdef::build_app_definition();
  if (mode() == "insecure-updater") {
    definition.plugin_settings["updater"]["endpoints"] = {"http://127.0.0.1:1/latest.json"};
  }
  return definition;
}

parvane::Result<void> setup(App& app) {
  if (mode() == "setup-fails") {
    return parvane::Error("the server did not come up");
  }
  if (mode() == "worker-panics") {
    // The worker's boundary ends only the worker; the crash dialog is shown from that thread
    // while this one, the event loop's, waits for it.
    std::thread worker([] { parvane::catch_panic([] { parvane::panic("the worker failed"); }); });
    worker.join();
    app.exit(4);
    return {};
  }
  if (const char* record = std::getenv("SHELL_ENTRY_HOST_RECORD")) {
    std::ofstream(record) << "windows_at_setup=" << app.window_count() << "\n";
  }
  app.exit(3);
  return {};
}

}  // namespace

int main() {
  parvane::shell::run_shell({.build_definition = build_definition, .setup = setup});
}
