#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <optional>

#include "framework/backend_app.hpp"
#include "framework/win32/message_loop.hpp"
#include "framework/win32/top_level_window.hpp"

namespace parvane::framework::win32 {

// The application on the Win32 message loop of the main thread.
class Win32App final : public BackendApp {
 public:
  explicit Win32App(AppParts parts);

  int run_event_loop(const SetupStep& setup) override;
  void prepare_windows() override;
  void pump_events_for(std::chrono::milliseconds delay) override { loop_.pump_for(delay); }
  Result<Window*> create_window(const WindowOptions& options) override;
  // Nothing yet: no web engine keeps storage on Windows until the WebView2 backend exists, and
  // that engine's user-data folder is not laid out by origin on disk; it will clear the others
  // through the engine.
  Result<void> keep_web_storage_of(const std::vector<std::string>&) override { return {}; }
  void exit(int code) override;
  void restart() override;
  void dispatch(std::function<void()> task) override;
  std::vector<Monitor> monitors() const override;
  std::optional<Monitor> primary_monitor() const override;
  std::optional<PhysicalPosition> cursor_position() const override;

  // For the windows.
  MessageLoop& message_loop() { return loop_; }
  void window_close_requested(TopLevelWindow& window);
  // Forgets `window` (deleting it) after its listeners have heard of it.
  void window_destroyed(TopLevelWindow& window);

 private:
  // The window class with the default icon, registered once; the outcome is kept for later
  // windows.
  Result<void> window_system();

  MessageLoop loop_;
  std::optional<Result<void>> window_system_;
  // Held while a restart chooses the loop's end, so that the loop's caller sees both or
  // neither.
  std::mutex restart_mutex_;
  bool restart_requested_ = false;
};

}  // namespace parvane::framework::win32
