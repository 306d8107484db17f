#pragma once

// What a start-up looks like from outside the shell, for the split of its time: when its web
// processes started and which of them ran the web-process extension (from /proc), and when its
// window was mapped (from the X server). Polled by the benchmark while it waits for the page;
// nothing is asked of the shell itself.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <set>
#include <string>

namespace bench {

class StartupTrace {
 public:
  // Watches the process tree at `root` (without the subtree of a process named `excluded`) for
  // web processes that map `extension_file`, and the display for a top-level window titled
  // `window_title`. Without a display the window is never seen.
  StartupTrace(pid_t root, std::string excluded, std::string extension_file,
               std::string window_title);
  ~StartupTrace();
  StartupTrace(const StartupTrace&) = delete;
  StartupTrace& operator=(const StartupTrace&) = delete;

  // Looks once; cheap enough to call every few milliseconds.
  void poll();

  // Times are CLOCK_REALTIME in milliseconds since the epoch.
  std::optional<double> first_web_process_at_ms() const { return first_web_process_at_ms_; }
  std::optional<double> extension_loaded_at_ms() const { return extension_loaded_at_ms_; }
  std::optional<double> window_mapped_at_ms() const { return window_mapped_at_ms_; }
  // Every web process seen during the start-up, ended ones included.
  std::size_t web_processes() const { return web_processes_.size(); }

 private:
  void poll_processes();
  void poll_window();

  pid_t root_;
  std::string excluded_;
  std::string extension_file_;
  std::string window_title_;
  Display* display_ = nullptr;
  std::set<pid_t> web_processes_;
  std::set<pid_t> with_extension_;
  std::optional<double> first_web_process_at_ms_;
  std::optional<double> extension_loaded_at_ms_;
  std::optional<double> window_mapped_at_ms_;
};

}  // namespace bench
