#pragma once

// The GLib main loop of the backend.

#include <glib.h>

#include <chrono>
#include <functional>

#include "framework/gtk/glib_ref.hpp"
#include "framework/loop_guard.hpp"
#include "framework/system_loop.hpp"

namespace parvane::framework::gtk {

class EventLoop final : public SystemLoop {
 public:
  EventLoop();

  void run(const std::function<void()>& first) override;
  // GLib dispatches the other sources meanwhile, never the callback that waits.
  void pump_for(std::chrono::milliseconds delay) override;
  void post(std::function<void()> task) override { post(G_PRIORITY_DEFAULT, std::move(task)); }
  // Runs `task` once on the loop's thread, at GLib `priority`. Any thread.
  void post(int priority, std::function<void()> task);

 private:
  void quit() override;

  GRef<GMainLoop, g_main_loop_unref> loop_;
};

}  // namespace parvane::framework::gtk
