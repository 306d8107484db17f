#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/event_loop.hpp"
#include "platform/gtk/glib_ref.hpp"
#include "platform/gtk/shell_window.hpp"
#include "platform/window_shell.hpp"

namespace parvane::platform::gtk {

class GtkApp final : public BackendApp {
 public:
  GtkApp(AppDefinition definition, StateRegistry states,
         std::vector<WindowEventListener> listeners);

  int run_event_loop(const SetupStep& setup) override;
  void prepare_windows() override;
  Result<Window*> create_window(const WindowOptions& options) override;
  std::size_t window_count() const override { return windows_.size(); }
  void exit(int code) override;
  void restart() override;
  void dispatch(std::function<void()> task) override;

  // For the windows.
  EventLoop& event_loop() { return loop_; }
  void window_close_requested(ShellWindow& window);
  // Forgets `window` (destroying it) after its listeners have heard of it.
  void window_destroyed(ShellWindow& window);

 private:
  // GTK and the default window icon, set up once; the outcome is kept for later windows.
  Result<void> window_system();
  Result<WebKitWebContext*> web_context();

  EventLoop loop_;
  std::optional<Result<void>> window_system_;
  // Held while a restart chooses the loop's end, so that the loop's caller sees both or
  // neither.
  std::mutex restart_mutex_;
  bool restart_requested_ = false;
  // Created with the first window: an application that fails before it has one leaves no data
  // folder behind.
  GObjectRef<WebKitWebContext> web_context_;
  std::map<std::string, std::unique_ptr<ShellWindow>, std::less<>> windows_;
};

}  // namespace parvane::platform::gtk
