#include "shell/server_exit.hpp"

#include <thread>

#include "platform/panic.hpp"
#include "shell/error_dialog.hpp"
#include "shell/server_state.hpp"
#include "shell/setup_shell.hpp"
#include "shell/startup_log.hpp"

namespace parvane::shell {
namespace {

void server_ended(framework::App& app, int server_id, const std::string& how) {
  std::optional<os::Process> server = app.state<ServerState>().take_if(server_id);
  if (!server) {
    return;  // stopped on purpose
  }
  write_startup_log(server_exit_log_line(how));
  // Whatever the server started goes with it.
  (void)server->terminate();
  // Chosen before the windows go, so that the last one gone does not end the loop with 0.
  app.exit(kFatalExitCode);
  for (framework::Window* window : app.windows()) {
    window->destroy();
  }
  std::string text(kServerStoppedFirstLine);
  text += "\n\nLog: " + os::path_to_text(startup_log_path()) + "\n\n";
  text += kTimeoutHint;
  show_error_dialog(kServerStoppedCaption, text);
}

}  // namespace

std::string server_exit_log_line(std::string_view how) {
  return "next_server_exited=" + std::string(how);
}

void watch_server_exit(framework::App& app, os::ProcessExitWatch watch, int server_id) {
  std::thread([&app, watch = std::move(watch), server_id] {
    const std::optional<std::string> how = watch.wait(std::chrono::milliseconds(-1));
    app.dispatch(
        [&app, server_id, how = how.value_or("ended")] { server_ended(app, server_id, how); });
  }).detach();
}

}  // namespace parvane::shell
