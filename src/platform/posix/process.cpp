#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

// Collects the exit status if the process has already ended, so it leaves no zombie; never
// blocks.
void reap_if_ended(int pid) {
  int status = 0;
  ::waitpid(pid, &status, WNOHANG);
}

class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnAttributes() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    if (process_ > 0) {
      reap_if_ended(id());
    }
    process_ = std::exchange(other.process_, kInvalidHandle);
  }
  return *this;
}

Process::~Process() {
  if (process_ > 0) {
    reap_if_ended(id());
  }
}

int Process::id() const {
  return static_cast<int>(process_);
}

Result<void> Process::terminate() {
  if (::kill(id(), SIGKILL) != 0 && errno != ESRCH) {
    return last_os_error();
  }
  reap_if_ended(id());
  return {};
}

Result<Process> spawn_detached(const SpawnOptions& options) {
  SpawnAttributes spawn;
  // A new session has no controlling terminal; the child neither inherits the shell's blocked
  // signals nor its handlers.
  sigset_t no_signals;
  sigset_t all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  posix_spawnattr_setsigmask(&spawn.attributes_, &no_signals);
  posix_spawnattr_setsigdefault(&spawn.attributes_, &all_signals);
  posix_spawnattr_setflags(&spawn.attributes_,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  posix_spawn_file_actions_addopen(&spawn.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (options.standard_output != nullptr) {
    posix_spawn_file_actions_adddup2(
        &spawn.actions_, static_cast<int>(options.standard_output->native_handle()), STDOUT_FILENO);
  }
  if (options.standard_error != nullptr) {
    posix_spawn_file_actions_adddup2(
        &spawn.actions_, static_cast<int>(options.standard_error->native_handle()), STDERR_FILENO);
  }
  if (!options.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&spawn.actions_, options.working_directory.c_str());
  }

  std::vector<std::string> argument_texts{options.program.native()};
  argument_texts.insert(argument_texts.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argument_texts) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  std::vector<std::string> environment_texts;
  for (const auto& [name, value] : options.environment) {
    environment_texts.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment_texts) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, options.program.c_str(), &spawn.actions_,
                                  &spawn.attributes_, argv.data(), envp.data());
  if (error != 0) {
    return Error(os_error_text(error));
  }
  return Process(pid);
}

}  // namespace parvane::os
