#include "shell/setup_shell.hpp"

#include "platform/os.hpp"
#include "platform/url.hpp"
#include "server/spawn_next_server.hpp"
#include "shell/error_dialog.hpp"
#include "shell/main_window.hpp"
#include "shell/server_state.hpp"
#include "shell/startup_log.hpp"
#include "shell/wait_for_tcp.hpp"

namespace parvane::shell {
namespace {

// Five lines: what went wrong, where the log is, and what to do about it.
void show_start_failure(std::string_view first_line, const std::filesystem::path& log_path,
                        std::string_view last_line) {
  std::string text(first_line);
  text += "\n\nLog: " + os::path_to_text(log_path) + "\n\n";
  text += last_line;
  show_error_dialog(kStartFailureCaption, text);
}

}  // namespace

Result<void> setup_shell(platform::App& app) {
  write_startup_log("mode=production");

  Result<server::ServerLaunch> launch = server::spawn_next_server(app, write_startup_log);
  if (!launch) {
    const std::filesystem::path log_path = startup_log_path();
    write_startup_log("spawn_next_server_error=" + launch.error().full_text());
    show_start_failure(launch.error().message(), log_path, kLaunchFailureHint);
    return launch.error();
  }
  const std::uint16_t port = launch->port;
  app.state<ServerState>().store(std::move(launch->child));
  // The window system comes up while the server does; no window exists before it is ready.
  app.prepare_windows();

  if (!wait_for_tcp("127.0.0.1", port, kServerReadinessLimit)) {
    const std::filesystem::path log_path = startup_log_path();
    write_startup_log("wait_for_tcp_timeout=true");
    show_start_failure(kTimeoutFirstLine, log_path, kTimeoutHint);
    return Error(std::string(kTimeoutError));
  }

  const std::string url = server_url(port);
  write_startup_log("url=" + url);
  if (Result<std::string> scheme = url_scheme(url); !scheme) {
    return scheme.error();
  }
  if (Result<platform::Window*> window = app.create_window(main_window_options(url)); !window) {
    return window.error();
  }
  return {};
}

}  // namespace parvane::shell
