#pragma once

// The bounds on what a page can make the shell hold or do before a call is known to be its
// own: every request and message is checked against them before it is parsed.

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/role_names.hpp"

namespace parvane::bridge {

namespace detail {
consteval std::size_t decimal(std::string_view digits) {
  std::size_t value = 0;
  for (const char digit : digits) {
    value = value * 10 + static_cast<std::size_t>(digit - '0');
  }
  return value;
}
}  // namespace detail

// The largest request body or message text; the page scripts share the value.
inline constexpr std::size_t kMaxMessageBytes = detail::decimal(names::kMaxMessageBytes);

// How deeply arrays and objects may nest in a call's JSON. A parsed document costs far more
// than its text, and most per level: 16 MB of "[" would become gigabytes of nested arrays.
inline constexpr std::size_t kMaxJsonDepth = 256;

// An error text quotes at most this much of the input it complains about.
inline constexpr std::size_t kMaxQuotedInput = 64;

// The text a refused oversized call gets.
std::string too_large_text(std::size_t size);

// Whether no array or object in the JSON text `text` nests deeper than `max_depth`, counted
// outside strings; says nothing else about whether the text is valid.
bool json_depth_within(std::string_view text, std::size_t max_depth);

// `text` cut to at most `max_bytes` (at a character boundary), with "…" when it was cut.
std::string excerpt(std::string_view text, std::size_t max_bytes);

}  // namespace parvane::bridge
