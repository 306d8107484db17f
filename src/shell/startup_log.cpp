#include "shell/startup_log.hpp"

#include <string>

#include "platform/os.hpp"

namespace parvane::shell {

std::filesystem::path startup_log_path() {
  const std::optional<std::filesystem::path> local = os::local_data_dir();
  if (!local) {
    return "parvane-desktop-startup.log";
  }
  const std::filesystem::path current = *local / "Parvane" / "desktop-startup.log";
  // Installations from before the rename keep writing to the file they already have.
  const std::filesystem::path legacy = *local / "Tessory" / "desktop-startup.log";
  if (os::path_exists(legacy) && !os::path_exists(current)) {
    return legacy;
  }
  return current;
}

void write_startup_log(std::string_view entry) noexcept {
  try {
    const std::filesystem::path path = startup_log_path();
    if (path.has_parent_path()) {
      (void)os::create_dir_all(path.parent_path(), os::Privacy::owner_only);
    }
    Result<os::File> file = os::open_append_shared(path, os::Privacy::owner_only);
    if (!file) {
      return;
    }
    // One write, so that entries of concurrent writers never split each other.
    std::string line(entry);
    line += '\n';
    (void)file->write_all(line);
  } catch (...) {
    // Logging must never be the reason a start fails.
  }
}

}  // namespace parvane::shell
