#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "appdef/app_values.hpp"
#include "framework/app.hpp"
#include "platform/result.hpp"

namespace parvane::shell {

// The data folder's record of how the main window was left: its size, place, maximized state
// and the page's zoom, so that the next start shows it the same way.
inline constexpr const char* kWindowRecordFileName = "window-state.json";

// The window's size at the first start, and whenever the record says nothing usable: the
// application file's.
inline constexpr int kFirstStartWidth = appdef::kWindowWidth;
inline constexpr int kFirstStartHeight = appdef::kWindowHeight;
// Sizes outside these (logical pixels) were not left by a window the user could see.
inline constexpr int kSmallestKeptSize = 200;
inline constexpr int kLargestKeptSize = 32768;

struct WindowRecord {
  int width = kFirstStartWidth;  // the page's area, logical pixels
  int height = kFirstStartHeight;
  std::optional<framework::LogicalPosition> position;  // the frame's corner; unset: the WM's choice
  bool maximized = false;
  double zoom_level = 1;
};

// The record in `text`. Each value stands on its own: one that is missing, not a number or out
// of range takes the first start's value and the others are kept. Error: "the window record is
// not a JSON object" when nothing of it can be read.
Result<WindowRecord> parse_window_record(std::string_view text);

std::string window_record_text(const WindowRecord& record);

// The record in `app_data_dir`; nullopt when there is none yet (a first start). Errors: the
// system's reason when it cannot be read, or what parse_window_record says about it.
Result<std::optional<WindowRecord>> read_window_record(const std::filesystem::path& app_data_dir);

// Writes `record` into `app_data_dir`, owner-only and replaced atomically, so that a crash
// midway leaves the previous record.
Result<void> write_window_record(const std::filesystem::path& app_data_dir,
                                 const WindowRecord& record);

}  // namespace parvane::shell
