#pragma once

// JSON text from a server, parsed with member order kept. The parser keeps the last value of a
// key that appears twice in one object; the places where that happened are noted so that a
// reader can refuse a document that says two things about one field.
//
// Only the values a reader looks at are built: the rest of the text is checked as JSON and
// passed over, so that a document costs its text and the values kept, whatever else it holds.
// A long string costs its decoded value if it is wanted, and nothing else beside the text.

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::update {

struct JsonDocument {
  // The values wanted; a container whose members are not wanted is kept empty, so that its
  // kind can still be told.
  nlohmann::ordered_json value;
  // JSON pointers ("/platforms/windows-x86_64/url") of wanted keys seen more than once in their
  // object, each once however often it came back. Array elements appear as "*".
  std::set<std::string> repeated_keys;
};

// Where a value sits: the keys of the members that lead to it from the root, "*" for an array
// element. The root's path is empty.
using JsonPath = std::span<const std::string>;
// Whether a reader looks at the value at a path (the root is always built). `array_element`
// tells an element of an array from a member named "*".
using JsonInterest = std::function<bool(JsonPath path, bool array_element)>;

// Called with each wanted value once it is whole, and the document as far as it is read; it
// may change the value, to keep less of it. A member of an object it turns into a discarded
// value is forgotten with its key, unless it replaced an earlier member under the same key:
// a later member under that key is then no repeat.
using JsonFinished =
    std::function<void(const JsonDocument& so_far, JsonPath path, nlohmann::ordered_json& value)>;

// Every value is wanted.
bool every_value(JsonPath path, bool array_element);

// One key as a segment of a JSON pointer ('~' and '/' escaped).
std::string json_pointer_segment(const std::string& key);

// The error is the JSON parser's message.
Result<JsonDocument> parse_json_document(std::string_view text,
                                         const JsonInterest& wanted = every_value,
                                         const JsonFinished& finished = {});

}  // namespace parvane::update
