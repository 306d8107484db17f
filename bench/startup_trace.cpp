#include "startup_trace.hpp"

#include <X11/Xutil.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "run_environment.hpp"

namespace bench {
namespace {

namespace fs = std::filesystem;

// WebKit's web process, as the kernel names it (15 characters at most).
constexpr const char* kWebProcessName = "WebKitWebProces";

std::string read_file(const fs::path& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::string process_name(pid_t pid) {
  std::string name = read_file("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') {
    name.pop_back();
  }
  return name;
}

// The children of `pid`, from every thread: a process started from a worker thread is listed
// under that thread.
std::vector<pid_t> children(pid_t pid) {
  std::vector<pid_t> all;
  std::error_code ignored;
  for (const fs::directory_entry& task :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::istringstream list(read_file(task.path() / "children"));
    for (pid_t child = 0; list >> child;) {
      all.push_back(child);
    }
  }
  return all;
}

// When `pid` started, in CLOCK_REALTIME milliseconds, to the kernel's tick (10 ms).
std::optional<double> started_at_ms(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  for (int index = 3; index < 22 && rest >> field; ++index) {
  }
  unsigned long long ticks = 0;
  if (!(rest >> ticks)) {
    return std::nullopt;
  }
  timespec since_boot{};
  clock_gettime(CLOCK_BOOTTIME, &since_boot);
  const double boot_ms = since_boot.tv_sec * 1e3 + since_boot.tv_nsec / 1e6;
  const double start_ms = ticks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
  return realtime_ns() / 1e6 - (boot_ms - start_ms);
}

// A window may be gone by the time its name is asked for; that is no reason to end the run.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

bool maps_file(pid_t pid, const std::string& file) {
  return read_file("/proc/" + std::to_string(pid) + "/maps").find(file) != std::string::npos;
}

}  // namespace

StartupTrace::StartupTrace(pid_t root, std::string excluded, std::string extension_file,
                           std::string window_title)
    : root_(root),
      excluded_(std::move(excluded)),
      extension_file_(std::move(extension_file)),
      window_title_(std::move(window_title)),
      display_(XOpenDisplay(nullptr)) {
  if (display_ != nullptr) {
    XSetErrorHandler(ignore_x_error);
    // Without a window manager the shell's windows are children of the root window.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }
}

StartupTrace::~StartupTrace() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

void StartupTrace::poll() {
  poll_processes();
  poll_window();
}

void StartupTrace::poll_processes() {
  std::vector<pid_t> pending{root_};
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    for (const pid_t child : children(pid)) {
      const std::string name = process_name(child);
      if (name == excluded_) {
        continue;
      }
      // A web process's own children are no web processes, whatever they are called: GLib's
      // session-bus autolaunch forks one for a moment before it runs dbus-launch.
      if (name == kWebProcessName && process_name(pid) != kWebProcessName) {
        if (web_processes_.insert(child).second) {
          const std::optional<double> started = started_at_ms(child);
          if (started && (!first_web_process_at_ms_ || *started < *first_web_process_at_ms_)) {
            first_web_process_at_ms_ = started;
          }
        }
        if (!with_extension_.contains(child) && maps_file(child, extension_file_)) {
          with_extension_.insert(child);
          if (!extension_loaded_at_ms_) {
            extension_loaded_at_ms_ = realtime_ns() / 1e6;
          }
        }
      }
      pending.push_back(child);
    }
  }
}

void StartupTrace::poll_window() {
  if (display_ == nullptr) {
    return;
  }
  while (XPending(display_) > 0) {
    XEvent event{};
    XNextEvent(display_, &event);
    if (event.type != MapNotify || event.xmap.override_redirect || window_mapped_at_ms_) {
      continue;
    }
    char* name = nullptr;
    if (XFetchName(display_, event.xmap.window, &name) != 0 && name != nullptr) {
      if (window_title_ == name) {
        window_mapped_at_ms_ = realtime_ns() / 1e6;
      }
      XFree(name);
    }
  }
}

}  // namespace bench
