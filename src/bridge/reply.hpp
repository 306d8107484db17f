#pragma once

// What a command answers with, and how JSON becomes text for pages.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "platform/result.hpp"

namespace parvane::bridge {

using Json = nlohmann::ordered_json;

// A raw byte result or payload, kept apart from a JSON string.
struct Bytes {
  std::string data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

// A JSON result already written as text, as json_text writes it: for a result whose value
// would take many times the size of its text if it were built first.
struct JsonText {
  std::string text;
  friend bool operator==(const JsonText&, const JsonText&) = default;
};

// A command's result, or a channel message: JSON (as a value or as text), or raw bytes.
using Reply = std::variant<Json, Bytes, JsonText>;

// The outcome of one command: its result, or its error value (a text error is a JSON string).
struct CommandOutcome {
  bool ok = true;
  Reply value;
};

// Reads JSON from a page; the reader's message on failure (syntax, or a number too large),
// quoting at most a short excerpt of the input. Nesting deeper than kMaxJsonDepth is refused
// before anything is parsed.
Result<Json> parse_json(std::string_view text);
// As parse_json, except that the values of the top-level members named in `passed_over` are
// read but never built, so that they cost no memory.
Result<Json> parse_json_without(std::string_view text,
                                std::initializer_list<std::string_view> passed_over);

// JSON text for a page; text that is not UTF-8 becomes U+FFFD instead of failing.
std::string json_text(const Json& value);

}  // namespace parvane::bridge
