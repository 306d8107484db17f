#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dialog_helper.hpp"
#include "platform/os.hpp"

extern char** environ;

namespace parvane::os {
namespace {

void write_message_to_standard_error(std::string_view caption, std::string_view text) {
  const std::string message = std::string(caption) + "\n" + std::string(text) + "\n";
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
}

// The helpers whose boxes are up. A helper stays listed until it has ended but before it is
// collected, so that its id cannot have gone to another process when it is signalled.
std::mutex g_mutex;
std::set<pid_t> g_helpers;
bool g_closing = false;

// The helper's environment: ours, plus our id, so that it can tell whether we have ended before
// it armed its parent-death signal.
std::vector<std::string> helper_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(std::string(kDialogParentVariable) + "=")) {
      entries.emplace_back(*entry);
    }
  }
  entries.push_back(std::string(kDialogParentVariable) + "=" + std::to_string(::getpid()));
  return entries;
}

// Starts the helper unless boxes are being closed; its id, or nullopt.
std::optional<pid_t> start_helper(char** argv) {
  std::vector<std::string> environment = helper_environment();
  std::vector<char*> envp;
  for (std::string& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  const std::lock_guard lock(g_mutex);
  if (g_closing) {
    return std::nullopt;
  }
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) {
    return std::nullopt;
  }
  g_helpers.insert(pid);
  return pid;
}

// Waits for the helper's end; true when the user dismissed its box, or when it was closed on
// purpose.
bool wait_for_helper(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  bool closed_on_purpose = false;
  {
    const std::lock_guard lock(g_mutex);
    g_helpers.erase(pid);
    closed_on_purpose = g_closing;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return closed_on_purpose || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

// GTK may only be used from the thread that runs its loop, and that loop may be blocked by the
// very step that wants to report a failure. The box therefore lives in a small helper program
// beside the executable; this thread waits for it to end.
void show_error_message_box(std::string_view caption, std::string_view text) {
  Result<fs::path> executable = executable_path();
  if (!executable) {
    write_message_to_standard_error(caption, text);
    return;
  }
  const fs::path helper = executable->parent_path() / kDialogHelperName;
  std::string program = helper.native();
  std::string caption_argument(caption);
  std::string text_argument(text);
  char* argv[] = {program.data(), caption_argument.data(), text_argument.data(), nullptr};
  const std::optional<pid_t> pid = start_helper(argv);
  if (!pid || !wait_for_helper(*pid)) {
    // No display, no helper, or a process on its way out: the text must still reach someone.
    write_message_to_standard_error(caption, text);
  }
}

void close_message_boxes() {
  const std::lock_guard lock(g_mutex);
  g_closing = true;
  for (const pid_t pid : g_helpers) {
    ::kill(pid, SIGTERM);
  }
}

}  // namespace parvane::os
