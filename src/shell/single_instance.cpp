#include "shell/single_instance.hpp"

#include <thread>

#include "shell/main_window.hpp"

namespace parvane::shell {
namespace {

using namespace std::chrono_literals;

// The running instance takes its lock and opens its socket within moments of each other; a start
// that comes in between tries a few times.
constexpr int kShowAttempts = 20;
constexpr auto kShowRetryDelay = 100ms;

void ask_running_instance_to_show(const std::filesystem::path& socket_path,
                                  const server::LogWriter& write_log) {
  Result<void> sent = Error("not sent");
  for (int attempt = 0; attempt < kShowAttempts; ++attempt) {
    sent = os::send_local(socket_path, kShowRequest);
    if (sent) {
      return;
    }
    std::this_thread::sleep_for(kShowRetryDelay);
  }
  write_log("instance_show_error=" + sent.error().full_text());
}

}  // namespace

void InstanceState::hold(os::FileLock lock, os::LocalListener listener) {
  const std::lock_guard guard(lock_);
  file_lock_ = std::move(lock);
  listener_ = std::move(listener);
}

void InstanceState::release() {
  std::optional<os::FileLock> file_lock;
  os::LocalListener listener;
  {
    const std::lock_guard guard(lock_);
    file_lock = std::exchange(file_lock_, std::nullopt);
    listener = std::move(listener_);
  }
  // The listener goes first: once the lock is free, the socket's name is the next holder's.
}

bool claim_single_instance(framework::App& app, const std::filesystem::path& app_data_dir,
                           const server::LogWriter& write_log) {
  const std::filesystem::path socket_path = app_data_dir / kInstanceSocketFileName;
  Result<std::optional<os::FileLock>> lock =
      os::try_lock_file(app_data_dir / kInstanceLockFileName);
  if (!lock) {
    write_log("instance_lock_error=" + lock.error().full_text());
    return true;
  }
  if (!lock.value()) {
    write_log("instance_already_running=true");
    ask_running_instance_to_show(socket_path, write_log);
    return false;
  }
  Result<os::LocalListener> listener =
      os::listen_local(socket_path, [&app](const std::string& request) {
        if (request == kShowRequest) {
          app.dispatch([&app] { present_windows(app); });
        }
      });
  if (!listener) {
    // The lock alone still keeps a second server off the folder; only the raising is lost.
    write_log("instance_socket_error=" + listener.error().full_text());
    listener = os::LocalListener();
  }
  app.state<InstanceState>().hold(std::move(*lock.value()), std::move(listener.value()));
  return true;
}

void present_windows(framework::App& app) {
  const std::vector<framework::Window*> windows = app.windows();
  for (framework::Window* window : windows) {
    if (window->label() == kMainWindowLabel) {
      window->present();
      return;
    }
  }
  for (framework::Window* window : windows) {
    window->present();
  }
}

}  // namespace parvane::shell
