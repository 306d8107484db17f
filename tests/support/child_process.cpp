/*
 * Starts programs with fork and execv, waits for them by polling and reaps them. A Child owns its
 * process from the fork until wait4 has collected it; wait_for_exit and kill both end in collect,
 * and the exit code stored there marks the process as gone. run_command wraps a Child to capture
 * standard output, and the window helpers in turn run xdotool through run_command. Waiting with a
 * time limit goes through wait_until.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace parvane::testing {
namespace {

// Follows the shell's convention: a child ended by SIGKILL, signal 9, gives 128 + 9 = 137. A
// status that is neither an exit nor a death by signal gives nullopt.
std::optional<int> decode_status(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return std::nullopt;
}

// Puts a backslash before each character with a meaning in a regular expression: "Save (1)"
// becomes "Save \(1\)".
std::string regex_escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

}  // namespace

Child::Child(const ChildOptions& options) {
  // execv takes pointers to mutable strings, so they lead into this copy, which must not change
  // while they are in use. The null entry ends the list.
  std::vector<std::string> args = options.argv;
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_ = ::fork();
  // The child leaves through _Exit, which skips the exit handlers and buffered streams inherited
  // from the test process. The codes tell the failures apart: 126 for the working directory, 125
  // for dropping root, 127 when execv returns.
  if (pid_ == 0) {
    for (const auto& [name, value] : options.set_env) {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
    for (const std::string& name : options.unset_env) {
      ::unsetenv(name.c_str());
    }
    if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0) {
      std::_Exit(126);
    }
    // chdir has already run, so a relative output path is taken from working_directory. The files
    // are opened before root is dropped, so they may lie where the unprivileged user cannot write.
    const char* output = options.output_file.empty() ? "/dev/null" : options.output_file.c_str();
    const int fd = ::open(output, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
      ::close(fd);
    }
    if (!options.error_file.empty()) {
      const int error_fd = ::open(options.error_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (error_fd >= 0) {
        ::dup2(error_fd, STDERR_FILENO);
        ::close(error_fd);
      }
    }
    if (options.unprivileged && !drop_root_in_child()) {
      std::_Exit(125);
    }
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
}

Child::~Child() {
  if (!exit_code_) {
    kill();
  }
}

std::optional<int> Child::wait_for_exit(std::chrono::milliseconds timeout) {
  if (exit_code_) {
    return exit_code_;
  }
  // WNOHANG makes wait4 return 0 while the child runs, which keeps the poll going. A timeout
  // leaves the child running, and the caller may wait again.
  wait_until(
      [&] {
        int status = 0;
        rusage usage{};
        if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
          collect(status, usage.ru_maxrss);
          return true;
        }
        return false;
      },
      timeout);
  return exit_code_;
}

void Child::collect(int status, long peak_rss_kib) {
  // The process has been reaped by now and its pid may be reused, so kill() relies on this value
  // to send no signal to a stranger.
  exit_code_ = decode_status(status);
  peak_rss_kib_ = peak_rss_kib;
}

void Child::kill() {
  if (exit_code_ || pid_ <= 0) {
    return;
  }
  ::kill(pid_, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait needs no time limit. It also reaps the
  // child, which would otherwise stay a zombie.
  int status = 0;
  rusage usage{};
  ::wait4(pid_, &status, 0, &usage);
  collect(status, usage.ru_maxrss);
}

CommandResult run_command(const std::vector<std::string>& argv, std::chrono::seconds timeout) {
  TempDir scratch;
  const fs::path output = scratch / "output";
  std::vector<std::string> resolved = argv;
  // argv must hold at least the program. A bare name that PATH does not have stays as it is, and
  // execv does no search of its own.
  if (resolved[0].find('/') == std::string::npos) {
    // execv needs a path; take the first match on PATH.
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline(path, dir, ':');) {
      if (::access((fs::path(dir) / argv[0]).c_str(), X_OK) == 0) {
        resolved[0] = (fs::path(dir) / argv[0]).string();
        break;
      }
    }
  }
  CommandResult result;
  {
    // Only standard output is the result; diagnostics would read as data.
    Child child({.argv = resolved, .output_file = output, .error_file = scratch / "errors"});
    // -1 means the command was still running at the timeout. Leaving this block then kills it, so
    // nothing of it is writing when the output is read.
    result.exit_code = child.wait_for_exit(timeout).value_or(-1);
  }
  result.output = read_text(output);
  return result;
}

bool process_alive(int pid) {
  if (::kill(pid, 0) != 0) {
    return false;
  }
  // A zombie has ended even though it still has a pid.
  std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  // The program's name stands in parentheses and may hold a ")" itself, so the last one is sought.
  // In "7 (a)b) Z" it is at index 6, and the state letter two further on, at 8. Text without that
  // field leaves the process counted as alive.
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the clock is read, so the condition runs at least once even with a zero
    // timeout.
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<std::string> find_windows(const std::string& title) {
  // xdotool takes the name as a pattern; the anchors keep out titles that merely contain this one.
  // A search that prints nothing gives an empty list.
  const CommandResult found = run_command(
      {"xdotool", "search", "--name", "^" + regex_escape(title) + "$"}, std::chrono::seconds(10));
  std::vector<std::string> ids;
  std::istringstream lines(found.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) {
      ids.push_back(line);
    }
  }
  return ids;
}

bool dismiss_dialog(const std::string& caption, std::chrono::seconds timeout) {
  std::vector<std::string> ids;
  // Each poll overwrites ids, so on success it holds the windows of the search that found some,
  // and the first of them gets the key.
  if (!wait_until([&] { return !(ids = find_windows(caption)).empty(); }, timeout)) {
    return false;
  }
  // Without a window manager nothing has the focus, so focus the box before pressing Return.
  return run_command({"xdotool", "windowfocus", "--sync", ids.front(), "key", "Return"})
             .exit_code == 0;
}

}  // namespace parvane::testing
