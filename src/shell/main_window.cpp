#include "shell/main_window.hpp"

#include "appdef/app_values.hpp"
#include "bridge/injected_scripts.hpp"
#include "shell/navigation_policy.hpp"

namespace parvane::shell {

std::string server_url(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port);
}

framework::WindowOptions main_window_options(const std::string& url, const WindowRecord& record) {
  return {
      .label = kMainWindowLabel,
      .url = url,
      // Tells the web application that it runs inside the desktop shell, before its own scripts.
      .initialization_script = bridge::desktop_marker_script(),
      .title = std::string(appdef::kWindowTitle),
      .inner_width = record.width,
      .inner_height = record.height,
      .position = record.position,
      .maximized = record.maximized,
      .zoom_level = record.zoom_level,
      // The window shows the application and the shell's own pages, nothing else.
      .navigation_policy = main_window_navigation_policy(url),
  };
}

}  // namespace parvane::shell
