#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "framework/backend_app.hpp"
#include "framework/win32/message_loop.hpp"
#include "framework/win32/top_level_window.hpp"

namespace parvane::framework::win32 {

// The application on the Win32 message loop of the main thread.
class Win32App final : public BackendApp {
 public:
  explicit Win32App(AppParts parts);

  void prepare_windows() override;
  // Nothing yet: no web engine keeps storage on Windows until the WebView2 backend exists, and
  // that engine's user-data folder is not laid out by origin on disk; it will clear the others
  // through the engine.
  Result<void> keep_web_storage_of(const std::vector<std::string>&) override { return {}; }
  std::vector<Monitor> monitors() const override;
  std::optional<Monitor> primary_monitor() const override;
  std::optional<PhysicalPosition> cursor_position() const override;

  // For the windows.
  MessageLoop& message_loop() { return loop_; }

 private:
  SystemLoop& loop() override { return loop_; }
  // The window class with the default icon, registered once; the outcome is kept for later
  // windows.
  Result<void> window_system() override;
  Result<std::unique_ptr<Window>> open_window(const WindowOptions& options) override;

  MessageLoop loop_;
  std::optional<Result<void>> window_system_;
};

}  // namespace parvane::framework::win32
