#include "shell/startup_log.hpp"

#include <string>

#include "appdef/app_values.hpp"
#include "platform/os.hpp"

namespace parvane::shell {
namespace {

// Parvane was called Tessory once: only its installations can have a log under that name.
constexpr std::string_view kParvaneIdentifier = "com.brevimo.tessory";
constexpr std::string_view kParvaneEarlierLogFolder = "Tessory";

}  // namespace

StartupLogNames startup_log_names(std::string_view product_name, std::string_view identifier,
                                  std::string_view file_stem) {
  return {
      .folder = std::string(product_name),
      .legacy_folder =
          std::string(identifier == kParvaneIdentifier ? kParvaneEarlierLogFolder : ""),
      .fallback_file = std::string(file_stem) + "-desktop-startup.log",
  };
}

std::filesystem::path startup_log_path(const StartupLogNames& names) {
  const std::optional<std::filesystem::path> local = os::local_data_dir();
  if (!local) {
    return os::path_from_text(names.fallback_file);
  }
  const std::filesystem::path current =
      *local / os::path_from_text(names.folder) / "desktop-startup.log";
  if (names.legacy_folder.empty()) {
    return current;
  }
  // Installations from before the rename keep writing to the file they already have.
  const std::filesystem::path legacy =
      *local / os::path_from_text(names.legacy_folder) / "desktop-startup.log";
  if (os::path_exists(legacy) && !os::path_exists(current)) {
    return legacy;
  }
  return current;
}

std::filesystem::path startup_log_path() {
  static const StartupLogNames names =
      startup_log_names(appdef::kProductName, appdef::kIdentifier, appdef::kFileStem);
  return startup_log_path(names);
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
