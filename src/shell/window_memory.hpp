#pragma once

#include <filesystem>
#include <optional>

#include "framework/app.hpp"
#include "shell/window_record.hpp"

namespace parvane::shell {

// What the main window will be written down as when it goes: its size and place while it was
// neither maximized nor minimized (so that a maximized window comes back to its own size when
// it is restored), whether it was maximized, and the page's zoom. Main thread only.
class WindowMemory {
 public:
  // From now on the main window is recorded in `app_data_dir`, starting from `shown`.
  void keep_in(std::filesystem::path app_data_dir, WindowRecord shown);
  // Window-event listener: follows the main window, and writes its record once it is gone.
  void observe(framework::Window& window, const framework::WindowEvent& event);

 private:
  void follow(const framework::WindowStatus& status);

  std::optional<std::filesystem::path> app_data_dir_;
  WindowRecord record_;
};

// Window-event listener for the application's WindowMemory state.
void remember_main_window(framework::Window& window, const framework::WindowEvent& event);

}  // namespace parvane::shell
