#pragma once

// JSON text from a server, parsed with member order kept. The parser keeps the last value of a
// key that appears twice in one object; the places where that happened are noted so that a
// reader can refuse a document that says two things about one field.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace parvane::update {

struct JsonDocument {
  nlohmann::ordered_json value;
  // JSON pointers ("/platforms/windows-x86_64/url") of keys seen more than once in their
  // object, in the order the repeats were met. Array elements appear as "*".
  std::vector<std::string> repeated_keys;
};

// One key as a segment of a JSON pointer ('~' and '/' escaped).
std::string json_pointer_segment(const std::string& key);

// The error is the JSON parser's message.
Result<JsonDocument> parse_json_document(std::string_view text);

}  // namespace parvane::update
