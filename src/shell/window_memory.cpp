/*
 * Keeps a running account of how the main window stands and saves it when that window is
 * destroyed. Until keep_in has set the folder, observe drops events; afterwards moves and resizes
 * go through follow, zoom changes go straight into the record, and the destroyed event writes out
 * what has gathered.
 */
#include "shell/window_memory.hpp"

#include "shell/main_window.hpp"
#include "shell/startup_log.hpp"

namespace parvane::shell {

void WindowMemory::keep_in(std::filesystem::path app_data_dir, WindowRecord shown) {
  app_data_dir_ = std::move(app_data_dir);
  record_ = shown;
}

void WindowMemory::observe(framework::Window& window, const framework::WindowEvent& event) {
  if (!app_data_dir_ || window.label() != kMainWindowLabel) {
    return;
  }
  using Kind = framework::WindowEventKind;
  switch (event.kind) {
    case Kind::resized:
    case Kind::moved:
      follow(window.status());
      return;
    case Kind::zoom_changed:
      record_.zoom_level = event.zoom_level;
      return;
    case Kind::destroyed:
      // Every way the window goes (its close button, a termination signal, the server's end)
      // passes here; the window can no longer be asked, so what was followed is written.
      if (Result<void> written = write_window_record(*app_data_dir_, record_); !written) {
        write_startup_log("window_record_error=" + written.error().full_text());
      }
      return;
    default:
      return;
  }
}

void WindowMemory::follow(const framework::WindowStatus& status) {
  record_.maximized = status.maximized;
  // The flag above is already updated, but size and place stay as last seen in the normal state: a
  // 1200x800 window that gets maximized is recorded as maximized with 1200x800.
  if (status.maximized || status.minimized || status.fullscreen) {
    return;
  }
  const double scale = status.scale_factor > 0 ? status.scale_factor : 1;
  const int width = static_cast<int>(status.inner_size.width / scale);
  const int height = static_cast<int>(status.inner_size.height / scale);
  // A size below the limit in either direction leaves both old values standing; the position below
  // is still taken.
  if (width >= kSmallestKeptSize && height >= kSmallestKeptSize) {
    record_.width = width;
    record_.height = height;
  }
  record_.position = framework::LogicalPosition{static_cast<int>(status.outer_position.x / scale),
                                                static_cast<int>(status.outer_position.y / scale)};
}

void remember_main_window(framework::Window& window, const framework::WindowEvent& event) {
  window.app().state<WindowMemory>().observe(window, event);
}

}  // namespace parvane::shell
