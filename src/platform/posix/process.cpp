#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// glibc 2.36 declares these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>
#include <csignal>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

constexpr std::chrono::milliseconds kReapLimit{1000};

// Waits until the process behind `pidfd` has ended, for `timeout` at most (negative: no limit).
bool wait_readable(int pidfd, std::chrono::milliseconds timeout) {
  pollfd watched{.fd = pidfd, .events = POLLIN, .revents = 0};
  for (;;) {
    const int ready =
        ::poll(&watched, 1, timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
    if (ready >= 0) {
      return ready > 0;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

// Collects the process's end if it has ended, so that it leaves no zombie; never blocks. Through
// the pidfd, so that it can never collect another child that has since got the same id.
void reap_if_ended(int pidfd) {
  siginfo_t info{};
  ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG);
}

void close_if_open(NativeHandle fd) {
  if (fd != kInvalidHandle) {
    ::close(static_cast<int>(fd));
  }
}

std::string describe_end(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) {
    return "exit code " + std::to_string(info.si_status);
  }
  return "signal " + std::to_string(info.si_status);
}

// Everything the child needs, prepared before fork(): after it, in a process that may have other
// threads, only async-signal-safe calls are allowed.
struct ChildPlan {
  std::vector<std::string> argument_texts;
  std::vector<char*> argv;
  std::vector<std::string> environment_texts;
  std::vector<char*> envp;
  int output_fd = -1;
  int error_fd = -1;
  const char* working_directory = nullptr;
  pid_t parent = 0;
  bool end_with_parent = false;
  bool owner_only_files = false;
};

// Runs in the child between fork() and exec; reports a failure through `report_fd` as errno.
[[noreturn]] void become_child(const ChildPlan& plan, const char* program, int report_fd) {
  const auto fail = [report_fd] {
    const int error = errno;
    (void)!::write(report_fd, &error, sizeof error);
    ::_exit(127);
  };
  if (::setsid() < 0) {
    fail();
  }
  if (plan.end_with_parent) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
      fail();
    }
    // The parent may have ended before the signal was armed.
    if (::getppid() != plan.parent) {
      ::_exit(127);
    }
  }
  // Neither the shell's signal handlers nor its blocked signals pass to the child.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    ::sigaction(signal, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (plan.owner_only_files) {
    ::umask(077);
  }

  const int input = ::open("/dev/null", O_RDONLY);
  if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) {
    fail();
  }
  if (plan.output_fd >= 0 && ::dup2(plan.output_fd, STDOUT_FILENO) < 0) {
    fail();
  }
  if (plan.error_fd >= 0 && ::dup2(plan.error_fd, STDERR_FILENO) < 0) {
    fail();
  }
  if (plan.working_directory != nullptr && ::chdir(plan.working_directory) != 0) {
    fail();
  }
  ::execve(program, plan.argv.data(), plan.envp.data());
  fail();
  ::_exit(127);
}

ChildPlan plan_child(const SpawnOptions& options) {
  ChildPlan plan;
  plan.argument_texts.push_back(options.program.native());
  plan.argument_texts.insert(plan.argument_texts.end(), options.arguments.begin(),
                             options.arguments.end());
  for (std::string& argument : plan.argument_texts) {
    plan.argv.push_back(argument.data());
  }
  plan.argv.push_back(nullptr);
  for (const auto& [name, value] : options.environment) {
    plan.environment_texts.push_back(name + "=" + value);
  }
  for (std::string& entry : plan.environment_texts) {
    plan.envp.push_back(entry.data());
  }
  plan.envp.push_back(nullptr);
  if (options.standard_output != nullptr) {
    plan.output_fd = static_cast<int>(options.standard_output->native_handle());
  }
  if (options.standard_error != nullptr) {
    plan.error_fd = static_cast<int>(options.standard_error->native_handle());
  }
  if (!options.working_directory.empty()) {
    plan.working_directory = options.working_directory.c_str();
  }
  plan.parent = ::getpid();
  plan.end_with_parent = options.end_with_shell;
  plan.owner_only_files = options.created_files == Privacy::owner_only;
  return plan;
}

}  // namespace

ProcessExitWatch& ProcessExitWatch::operator=(ProcessExitWatch&& other) noexcept {
  if (this != &other) {
    close_if_open(handle_);
    handle_ = std::exchange(other.handle_, kInvalidHandle);
  }
  return *this;
}

ProcessExitWatch::~ProcessExitWatch() {
  close_if_open(handle_);
}

std::optional<std::string> ProcessExitWatch::wait(std::chrono::milliseconds timeout) const {
  if (handle_ == kInvalidHandle || !wait_readable(static_cast<int>(handle_), timeout)) {
    return std::nullopt;
  }
  // Looks without collecting: whoever owns the process reaps it.
  siginfo_t info{};
  if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(handle_), &info,
               WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid == 0) {
    return "ended";
  }
  return describe_end(info);
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    this->~Process();
    handles_ = std::exchange(other.handles_, {});
  }
  return *this;
}

Process::~Process() {
  if (handles_.reference != kInvalidHandle) {
    reap_if_ended(static_cast<int>(handles_.reference));
  }
  close_if_open(handles_.reference);
  handles_ = {};
}

int Process::id() const {
  return static_cast<int>(handles_.process);
}

Result<void> Process::terminate() {
  // Never kill(-1) or kill(0): an empty value names no process.
  if (!is_valid() || handles_.process <= 0) {
    return {};
  }
  const int pidfd = static_cast<int>(handles_.reference);
  // The group first, while the leader is not yet collected: its id cannot be reused before that,
  // so the group is still this process's own. It takes whatever the server started along.
  ::kill(-static_cast<pid_t>(handles_.process), SIGKILL);
  if (::pidfd_send_signal(pidfd, SIGKILL, nullptr, 0) != 0 && errno != ESRCH) {
    return last_os_error();
  }
  if (wait_readable(pidfd, kReapLimit)) {
    reap_if_ended(pidfd);
  }
  return {};
}

Result<ProcessExitWatch> Process::exit_watch() const {
  if (!is_valid()) {
    return Error("no process");
  }
  const int copy = ::fcntl(static_cast<int>(handles_.reference), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    return last_os_error();
  }
  return ProcessExitWatch(copy);
}

Result<Process> spawn_detached(const SpawnOptions& options) {
  const ChildPlan plan = plan_child(options);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    return last_os_error();
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    const Error error = last_os_error();
    ::close(report[0]);
    ::close(report[1]);
    return error;
  }
  if (pid == 0) {
    ::close(report[0]);
    become_child(plan, options.program.c_str(), report[1]);
  }
  ::close(report[1]);
  // The pipe closes without a word when exec succeeds.
  int child_error = 0;
  ssize_t count = 0;
  do {
    count = ::read(report[0], &child_error, sizeof child_error);
  } while (count < 0 && errno == EINTR);
  ::close(report[0]);

  const int pidfd = ::pidfd_open(pid, 0);
  if (count == sizeof child_error) {
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED);
    if (pidfd >= 0) {
      ::close(pidfd);
    }
    return Error(os_error_text(child_error));
  }
  if (pidfd < 0) {
    // Without a pidfd the process could be neither watched nor stopped safely.
    const Error error = last_os_error();
    ::kill(pid, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED);
    return error;
  }
  return Process(ProcessHandles{.process = pid, .reference = pidfd});
}

}  // namespace parvane::os
