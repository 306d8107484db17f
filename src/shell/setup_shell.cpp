#include "shell/setup_shell.hpp"

#include <algorithm>
#include <chrono>

#include "platform/os.hpp"
#include "platform/url.hpp"
#include "server/port_record.hpp"
#include "server/spawn_next_server.hpp"
#include "shell/error_dialog.hpp"
#include "shell/main_window.hpp"
#include "shell/server_exit.hpp"
#include "shell/server_state.hpp"
#include "shell/single_instance.hpp"
#include "shell/startup_log.hpp"
#include "shell/stop_server_on_close.hpp"
#include "shell/wait_for_tcp.hpp"
#include "shell/window_memory.hpp"
#include "shell/window_placement.hpp"
#include "shell/window_record.hpp"

namespace parvane::shell {
namespace {

// How soon the readiness wait notices a server that has ended.
constexpr std::chrono::milliseconds kServerWatchInterval{10};

// Five lines: what went wrong, where the log is, and what to do about it.
void show_start_failure(std::string_view first_line, const std::filesystem::path& log_path,
                        std::string_view last_line) {
  std::string text(first_line);
  text += "\n\nLog: " + os::path_to_text(log_path) + "\n\n";
  text += last_line;
  show_error_dialog(kStartFailureCaption, text);
}

// Records the port the server answered on, so that the next start offers the page the same
// origin, and lets go of what pages stored under origins that are no longer recorded. Before the
// window: nothing has opened the storage of those origins yet. Neither failure stops the start;
// the page only loses what it kept under an older origin.
void remember_server_origin(framework::App& app, const std::filesystem::path& app_data_dir,
                            std::uint16_t port) {
  Result<std::vector<std::uint16_t>> recorded = server::record_server_port(app_data_dir, port);
  if (!recorded) {
    write_startup_log("port_record_error=" + recorded.error().full_text());
    return;
  }
  std::vector<std::string> origins;
  for (std::uint16_t kept : recorded.value()) {
    origins.push_back(server_url(kept));
  }
  if (Result<void> pruned = app.keep_web_storage_of(origins); !pruned) {
    write_startup_log("web_storage_prune_error=" + pruned.error().full_text());
  }
}

// How the main window was left at the last start; the first start's window at a first start or
// when that cannot be told. A plain small file: reading it costs nothing beside the server's
// boot.
WindowRecord recorded_window(const std::filesystem::path& app_data_dir) {
  Result<std::optional<WindowRecord>> record = read_window_record(app_data_dir);
  if (!record) {
    write_startup_log("window_record_error=" + record.error().full_text());
    return {};
  }
  return record.value().value_or(WindowRecord{});
}

}  // namespace

Result<void> setup_shell(framework::App& app) {
  write_startup_log("mode=production");

  bool another_instance_runs = false;
  Result<server::ServerLaunch> launch = server::spawn_next_server(
      app, write_startup_log, [&](const std::filesystem::path& app_data_dir) {
        another_instance_runs = !claim_single_instance(app, app_data_dir, write_startup_log);
        return !another_instance_runs;
      });
  if (another_instance_runs) {
    // Its window has been asked to come forward; this start has nothing to show.
    app.exit(0);
    return {};
  }
  if (!launch) {
    const std::filesystem::path log_path = startup_log_path();
    write_startup_log("spawn_next_server_error=" + launch.error().full_text());
    show_start_failure(launch.error().message(), log_path, kLaunchFailureHint);
    return launch.error();
  }
  const std::uint16_t port = launch->port;
  const bool port_reused = launch->port_reused;
  const std::filesystem::path app_data_dir = launch->app_data_dir;
  const int server_id = launch->child.id();
  Result<os::ProcessExitWatch> server_exit = launch->child.exit_watch();
  ServerState& server_state = app.state<ServerState>();
  server_state.store(std::move(launch->child));
  // Every way out of this step but a window on the server stops the server: nothing else would
  // ever show what it serves.
  const auto fail = [&](Error error) -> Result<void> {
    stop_server(server_state);
    return error;
  };
  if (!server_exit) {
    return fail(server_exit.error());
  }
  // The window system comes up while the server does; no window exists before it is ready.
  app.prepare_windows();
  if (Result<void> storage = app.web_storage_status(); !storage) {
    // The window still shows the application; only what its pages store is lost at the end.
    write_startup_log("web_storage_error=" + storage.error().full_text());
  }
  const WindowRecord window_record = recorded_window(app_data_dir);

  std::optional<std::string> server_end;
  // Between attempts the event loop works (the web engine gets ready), and the pause doubles as
  // the watch on the server: a server that has ended never listens.
  const auto pause = [&](std::chrono::milliseconds delay) {
    for (auto left = delay; left.count() > 0; left -= kServerWatchInterval) {
      app.pump_events_for(std::min(left, kServerWatchInterval));
      server_end = server_exit->wait(std::chrono::milliseconds(0));
      if (server_end || app.quit_requested()) {
        return false;
      }
    }
    return true;
  };
  const bool ready = wait_for_tcp("127.0.0.1", port, kServerReadinessLimit, real_tcp_probe(pause));
  if (!ready && app.quit_requested()) {
    // Asked to end while waiting; the loop ends once this step returns.
    stop_server(server_state);
    return {};
  }
  if (!ready) {
    stop_server(server_state);
    const std::filesystem::path log_path = startup_log_path();
    if (server_end) {
      write_startup_log(server_exit_log_line(*server_end));
    }
    write_startup_log("wait_for_tcp_timeout=true");
    show_start_failure(kTimeoutFirstLine, log_path, kTimeoutHint);
    return Error(std::string(kTimeoutError));
  }

  if (!port_reused) {
    remember_server_origin(app, app_data_dir, port);
  }

  const std::string url = server_url(port);
  write_startup_log("url=" + url);
  if (Result<std::string> scheme = url_scheme(url); !scheme) {
    return fail(scheme.error());
  }
  const WindowRecord shown = placed_on_monitors(window_record, app.monitors());
  app.state<WindowMemory>().keep_in(app_data_dir, shown);
  if (Result<framework::Window*> window = app.create_window(main_window_options(url, shown));
      !window) {
    return fail(window.error());
  }
  watch_server_exit(app, std::move(server_exit.value()), server_id);
  return {};
}

}  // namespace parvane::shell
