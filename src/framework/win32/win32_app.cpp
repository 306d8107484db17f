#include "framework/win32/win32_app.hpp"

#include "framework/win32/monitors.hpp"
#include "framework/win32/self_relaunch.hpp"
#include "framework/win32/window_icon.hpp"

namespace parvane::framework {

Result<std::unique_ptr<BackendApp>> create_backend_app(AppParts parts) {
  return std::unique_ptr<BackendApp>(std::make_unique<win32::Win32App>(std::move(parts)));
}

}  // namespace parvane::framework

namespace parvane::framework::win32 {

Win32App::Win32App(AppParts parts) : BackendApp(std::move(parts)) {}

int Win32App::run_event_loop(const SetupStep& setup) {
  // Before the loop takes any message: nothing may see the application before its setup step
  // has run.
  guard_callback(loop_, [&] {
    Result<void> done = setup(*this);
    if (!done) {
      panic(setup_failure_message(done.error()));
    }
  });
  const int code = loop_.run();
  // Held while the hooks run too: a restart() that chose the loop's end is seen here.
  const std::lock_guard lock(restart_mutex_);
  return finish_event_loop(code, restart_requested_, relaunch_self);
}

Result<void> Win32App::window_system() {
  if (!window_system_) {
    // Lives as long as the process: every window of the class shows it.
    // The class icon is the large one (Alt+Tab, the taskbar); Windows scales it for the caption.
    const RgbaImage* image =
        image_for_size(window_icons(), static_cast<std::uint32_t>(::GetSystemMetrics(SM_CXICON)));
    HICON icon = image != nullptr ? icon_from_image(*image) : nullptr;
    window_system_ = TopLevelWindow::register_class(icon);
  }
  return *window_system_;
}

void Win32App::prepare_windows() {
  // A failure is create_window's to report.
  (void)window_system();
}

Result<Window*> Win32App::create_window(const WindowOptions& options) {
  if (Result<void> ready = window_system(); !ready) {
    return ready.error();
  }
  if (Result<void> free = check_label_free(options.label); !free) {
    return free.error();
  }
  auto window = std::make_unique<TopLevelWindow>(*this, options.label);
  if (Result<void> opened = window->open(options); !opened) {
    return opened.error();
  }
  return &add_window(std::move(window));
}

void Win32App::exit(int code) {
  loop_.stop(code);
}

void Win32App::restart() {
  const std::lock_guard lock(restart_mutex_);
  if (loop_.stop(0)) {
    restart_requested_ = true;
  }
}

void Win32App::dispatch(std::function<void()> task) {
  loop_.post(std::move(task));
}

std::vector<Monitor> Win32App::monitors() const {
  return all_monitors();
}

std::optional<Monitor> Win32App::primary_monitor() const {
  return describe_monitor(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::optional<PhysicalPosition> Win32App::cursor_position() const {
  POINT cursor{};
  if (!::GetCursorPos(&cursor)) {
    return std::nullopt;
  }
  return PhysicalPosition{cursor.x, cursor.y};
}

void Win32App::window_close_requested(TopLevelWindow& window) {
  emit_window_event(window, {WindowEventKind::close_requested});
}

void Win32App::window_destroyed(TopLevelWindow& window) {
  forget_window(window);
}

}  // namespace parvane::framework::win32
