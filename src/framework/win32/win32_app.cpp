#include "framework/win32/win32_app.hpp"

#include "framework/win32/monitors.hpp"
#include "framework/win32/window_icon.hpp"

namespace parvane::framework {

Result<std::unique_ptr<BackendApp>> create_backend_app(AppParts parts) {
  return std::unique_ptr<BackendApp>(std::make_unique<win32::Win32App>(std::move(parts)));
}

}  // namespace parvane::framework

namespace parvane::framework::win32 {

Win32App::Win32App(AppParts parts) : BackendApp(std::move(parts)) {}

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

Result<std::unique_ptr<Window>> Win32App::open_window(const WindowOptions& options) {
  auto window = std::make_unique<TopLevelWindow>(*this, options.label);
  PARVANE_TRY(window->open(options));
  return std::unique_ptr<Window>(std::move(window));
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

}  // namespace parvane::framework::win32
