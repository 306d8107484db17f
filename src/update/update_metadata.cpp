/*
 * Turns a found update into what a page receives. release_date_text comes first, since it can
 * fail, and its text is then passed to update_metadata.
 */
#include "update/update_metadata.hpp"

namespace parvane::update {

Result<std::optional<std::string>> release_date_text(const PendingUpdate& update) {
  if (!update.date) {
    return std::optional<std::string>();
  }
  std::string text = format_rfc3339(*update.date);
  // Formatting does not check ranges, so parsing does: year 10000 prints five digits, and the
  // reader, taking four, misses the hyphen.
  if (Result<DateTime> read_back = parse_rfc3339(text); !read_back || *read_back != *update.date) {
    return Error("Failed to format date");
  }
  return std::optional<std::string>(std::move(text));
}

nlohmann::ordered_json update_metadata(bridge::ResourceId rid, const PendingUpdate& update,
                                       const std::optional<std::string>& date) {
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
  metadata["rid"] = rid;
  metadata["currentVersion"] = update.current_version;
  metadata["version"] = update.version.to_string();
  metadata["date"] = date ? nlohmann::ordered_json(*date) : nlohmann::ordered_json(nullptr);
  metadata["body"] = update.body ? nlohmann::ordered_json(*update.body) : nullptr;
  // Built only now, for the page: the check kept the text, which is the smaller of the two.
  metadata["rawJson"] = nlohmann::ordered_json::parse(update.raw_json);
  return metadata;
}

}  // namespace parvane::update
