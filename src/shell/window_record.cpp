/*
 * Turns the window record into JSON text and back, and keeps it in a file in the data folder.
 * Reading tells a missing file, which gives an empty optional, from one that is unreadable or not
 * a JSON object, which gives an error. Inside an object, unusable values are passed over and the
 * defaults of WindowRecord stay in their place.
 */
#include "shell/window_record.hpp"

#include <nlohmann/json.hpp>

#include "framework/page_zoom.hpp"
#include "platform/os.hpp"

namespace parvane::shell {
namespace {

using Json = nlohmann::json;

// Far more than the record we write: anything longer was not written by us.
constexpr std::size_t kMaxRecordBytes = 4096;
// Monitors are never this far from the desktop's origin.
constexpr int kFarthestPosition = 1'000'000;

// Both bounds are inclusive. A number written with a fraction, even 800.0, is not an integer to
// the JSON library and counts as missing.
std::optional<int> int_member(const Json& record, const char* name, int lowest, int highest) {
  const auto found = record.find(name);
  if (found == record.end() || !found->is_number_integer()) {
    return std::nullopt;
  }
  // Read as 64 bits and narrowed only after the range check: 4294967496 cut to 32 bits would pass
  // as 200.
  const auto value = found->get<std::int64_t>();
  if (value < lowest || value > highest) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

Result<WindowRecord> parse_window_record(std::string_view text) {
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // either, so the one check below catches both cases.
  const Json record = Json::parse(text, nullptr, false);
  if (!record.is_object()) {
    return Error("the window record is not a JSON object");
  }
  WindowRecord parsed;
  const auto width = int_member(record, "width", kSmallestKeptSize, kLargestKeptSize);
  const auto height = int_member(record, "height", kSmallestKeptSize, kLargestKeptSize);
  // A size is kept whole or not at all: half of one is no size the window had.
  if (width && height) {
    parsed.width = *width;
    parsed.height = *height;
  }
  const auto x = int_member(record, "x", -kFarthestPosition, kFarthestPosition);
  const auto y = int_member(record, "y", -kFarthestPosition, kFarthestPosition);
  // Like the size, a place needs both halves; with only one of them the position stays unset.
  if (x && y) {
    parsed.position = framework::LogicalPosition{*x, *y};
  }
  if (const auto maximized = record.find("maximized");
      maximized != record.end() && maximized->is_boolean()) {
    parsed.maximized = maximized->get<bool>();
  }
  if (const auto zoom = record.find("zoom"); zoom != record.end() && zoom->is_number()) {
    parsed.zoom_level = framework::valid_zoom_or_default(zoom->get<double>());
  }
  return parsed;
}

std::string window_record_text(const WindowRecord& record) {
  Json json{{"width", record.width},
            {"height", record.height},
            {"maximized", record.maximized},
            {"zoom", record.zoom_level}};
  // Without a position both keys are left out, which parse_window_record reads back as unset.
  if (record.position) {
    json["x"] = record.position->x;
    json["y"] = record.position->y;
  }
  return json.dump() + "\n";
}

Result<std::optional<WindowRecord>> read_window_record(const std::filesystem::path& app_data_dir) {
  const std::filesystem::path path = app_data_dir / kWindowRecordFileName;
  std::error_code ignored;
  // The link itself is looked at, not its target, so a dangling link counts as present and goes on
  // to the read instead of passing for a first start.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
    return std::optional<WindowRecord>();
  }
  Result<std::string> text = os::read_regular_file(path, kMaxRecordBytes);
  if (!text) {
    return Error("the window record cannot be read").caused_by(text.error());
  }
  Result<WindowRecord> record = parse_window_record(text.value());
  if (!record) {
    return record.error();
  }
  return std::optional<WindowRecord>(record.value());
}

Result<void> write_window_record(const std::filesystem::path& app_data_dir,
                                 const WindowRecord& record) {
  return os::replace_file_atomically(app_data_dir / kWindowRecordFileName,
                                     window_record_text(record), true);
}

}  // namespace parvane::shell
