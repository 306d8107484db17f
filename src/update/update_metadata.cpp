#include "update/update_metadata.hpp"

#include <nlohmann/json.hpp>

#include "bridge/reply.hpp"
#include "update/canonical_json_text.hpp"
#include "update/long_json_strings.hpp"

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

std::string update_metadata_text(bridge::ResourceId rid, const PendingUpdate& update,
                                 const std::optional<std::string>& date) {
  using Json = nlohmann::ordered_json;
  const auto text_of = [](const Json& value) { return bridge::json_text(value); };
  std::string text;
  // Room for what it nearly always takes, so that it is never copied as it grows: pages are
  // only used as they are written.
  text.reserve(update.raw_json.size() + 2 * (update.body ? update.body->size() : 0) + 4096);
  text += "{\"rid\":" + text_of(rid);
  text += ",\"currentVersion\":" + text_of(update.current_version);
  text += ",\"version\":" + text_of(update.version.to_string());
  text += ",\"date\":" + (date ? text_of(*date) : "null");
  // The notes are written straight into the text: they may be as long as the feed.
  text += ",\"body\":";
  if (update.body) {
    append_json_string(*update.body, text);
  } else {
    text += "null";
  }
  text += ",\"rawJson\":";
  append_canonical_json_text(update.raw_json, text);
  text += '}';
  return text;
}

}  // namespace parvane::update
