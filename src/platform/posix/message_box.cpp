#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/dialog_helper.hpp"
#include "platform/os.hpp"

extern char** environ;

namespace parvane::os {

// GTK may only be used from the thread that runs its loop, and that loop may be blocked by the
// very step that wants to report a failure. The box therefore lives in a small helper program
// beside the executable; this thread waits for it to end.
void show_error_message_box(std::string_view caption, std::string_view text) {
  Result<fs::path> executable = executable_path();
  if (!executable) {
    return;
  }
  const fs::path helper = executable->parent_path() / kDialogHelperName;
  std::string program = helper.native();
  std::string caption_argument(caption);
  std::string text_argument(text);
  char* argv[] = {program.data(), caption_argument.data(), text_argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    return;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace parvane::os
