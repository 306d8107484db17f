// The shared host cases in the real WebKitGTK: the GTK backend's application runs its event loop,
// and its setup step runs the cases, which pump the loop while they wait for the engine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "framework/backend_app.hpp"
#include "host/gtk/real_engine.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {
namespace {

framework::BackendApp* running_app = nullptr;

}  // namespace

framework::App& real_engine_app() {
  return *running_app;
}

}  // namespace parvane::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  // The web view's storage goes to a folder of this run.
  const parvane::testing::TempDir home;
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
    ::setenv(variable, home.path().c_str(), 1);
  }
  parvane::Result<std::unique_ptr<parvane::framework::BackendApp>> app =
      parvane::framework::create_backend_app(
          {.identity = {.identifier = "com.example.real-engine-cases"}});
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().full_text().c_str());
    return 1;
  }
  parvane::testing::running_app = app.value().get();
  int failed = 1;
  // A window's end may choose the loop's end before the cases are done; the cases' outcome is
  // the program's.
  (void)app.value()->run_event_loop([&](parvane::framework::App& running) {
    failed = RUN_ALL_TESTS();
    running.exit(failed);
    return parvane::Result<void>{};
  });
  return failed;
}
