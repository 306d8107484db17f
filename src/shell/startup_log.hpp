#pragma once

// The startup log: an append-only UTF-8 file in the user's local data folder, one key=value
// entry a write, so that no failure of the start is ever silent.

#include <filesystem>
#include <string_view>

namespace parvane::shell {

// The file to write to now; decided afresh every time, never fails.
std::filesystem::path startup_log_path();

// Appends `entry` and a line feed. Never throws and never reports: a failure loses the entry.
void write_startup_log(std::string_view entry) noexcept;

}  // namespace parvane::shell
