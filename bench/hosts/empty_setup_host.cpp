// The shell's real entry point and application definition with an empty setup step: it notes
// the moment it is reached (CLOCK_REALTIME in nanoseconds, written to the file named by
// SPINE_SETUP_RECORD) and ends the event loop with 0.
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "appdef/build_app_definition.hpp"
#include "shell/entry.hpp"

namespace {

parvane::Result<void> setup(parvane::framework::App& app) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (const char* record = std::getenv("SPINE_SETUP_RECORD")) {
    std::ofstream(record) << now.tv_sec * 1'000'000'000LL + now.tv_nsec << "\n";
  }
  app.exit(0);
  return {};
}

}  // namespace

int main() {
  parvane::shell::run_shell(
      {.build_definition = parvane::appdef::build_app_definition, .setup = setup});
}
