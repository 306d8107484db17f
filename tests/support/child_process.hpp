#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace parvane::testing {

struct ChildOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::map<std::string, std::string> set_env;
  std::vector<std::string> unset_env;
  std::filesystem::path working_directory;  // empty: the test's own
  std::filesystem::path output_file;        // stdout and stderr; empty: /dev/null
  std::filesystem::path error_file;         // stderr apart from stdout, when set
  // Run as the user "nobody" when the tests run as root, so that file modes hold for it.
  bool unprivileged = false;
};

// A program started by a test. Killed on destruction if it is still running.
class Child {
 public:
  explicit Child(const ChildOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int pid() const { return pid_; }
  // The exit code (128 + signal for a killed child), or nullopt when it still runs at the end
  // of `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
  void kill();
  // The largest resident set the child had, in KiB, once it has been waited for.
  long peak_rss_kib() const { return peak_rss_kib_; }

 private:
  void collect(int status, long peak_rss_kib);

  int pid_ = -1;
  std::optional<int> exit_code_;
  long peak_rss_kib_ = 0;
};

struct CommandResult {
  int exit_code = -1;
  std::string output;  // stdout
};

// Runs a command to its end (killed after `timeout`).
CommandResult run_command(const std::vector<std::string>& argv,
                          std::chrono::seconds timeout = std::chrono::seconds(30));

bool process_alive(int pid);
// Polls `condition` every 20 ms until it holds or `timeout` passes; returns its last value.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Finds the top-level window whose title is exactly `caption` (waiting up to `timeout`),
// gives it the keyboard focus and presses Return in it. False when no such window came.
bool dismiss_dialog(const std::string& caption,
                    std::chrono::seconds timeout = std::chrono::seconds(30));
// The X window ids whose title is exactly `title`, as they are now.
std::vector<std::string> find_windows(const std::string& title);

}  // namespace parvane::testing
