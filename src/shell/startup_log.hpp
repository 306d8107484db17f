#pragma once

// The startup log: an append-only UTF-8 file in the user's local data folder, one key=value
// entry a write, so that no failure of the start is ever silent.

#include <filesystem>
#include <string>
#include <string_view>

namespace parvane::shell {

// Where an application's log goes: `<local data>/<folder>/desktop-startup.log`, or the
// earlier folder's file while only that one exists; `fallback_file` in the current folder when
// the system has no local data folder.
struct StartupLogNames {
  std::string folder;
  std::string legacy_folder;  // empty: the application was never renamed
  std::string fallback_file;
};

// The names of the application with this product name, identifier and file stem: its own folder,
// and Parvane's earlier one for Parvane alone.
StartupLogNames startup_log_names(std::string_view product_name, std::string_view identifier,
                                  std::string_view file_stem);

// The file to write to now; decided afresh every time, never fails.
std::filesystem::path startup_log_path(const StartupLogNames& names);
// The same for the application this shell was built for.
std::filesystem::path startup_log_path();

// Appends `entry` and a line feed. Never throws and never reports: a failure loses the entry.
void write_startup_log(std::string_view entry) noexcept;

}  // namespace parvane::shell
