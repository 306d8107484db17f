#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <string>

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
  pid_t pid = 0;
  int status = 0;
  bool shown = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0;
  if (shown) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    shown = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (!shown) {
    // No display, or no helper: the text must still reach someone.
    write_message_to_standard_error(caption, text);
  }
}

}  // namespace parvane::os
