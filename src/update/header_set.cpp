/*
 * Keeps request headers as a list of pairs searched from the front, and checks given pairs before
 * they enter it. build_header_set tests the name and value of each pair and hands them to set(),
 * which itself checks nothing.
 */
#include "update/header_set.hpp"

#include <algorithm>
#include <string_view>

namespace parvane::update {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // Folds ASCII letters only, whatever the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// A token of RFC 9110.
bool is_valid_name(std::string_view name) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::ranges::all_of(name, [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kSymbols.find(c) != std::string_view::npos;
  });
}

// Visible characters, spaces, tabs and bytes of 0x80 and above; no other control byte.
bool is_valid_value(std::string_view value) {
  return std::ranges::all_of(value, [](char c) {
    // Where char is signed, a byte such as 0xE9 would be negative and fail the comparison with
    // 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
  });
}

}  // namespace

void HeaderSet::set(std::string name, std::string value) {
  const auto existing = std::ranges::find_if(
      entries_, [&](const auto& entry) { return equal_ignoring_case(entry.first, name); });
  if (existing != entries_.end()) {
    // The first spelling stays: `X-A: 1` followed by `x-a: 2` leaves `X-A: 2`.
    existing->second = std::move(value);
    return;
  }
  entries_.emplace_back(std::move(name), std::move(value));
}

bool HeaderSet::contains(std::string_view name) const {
  return std::ranges::any_of(
      entries_, [&](const auto& entry) { return equal_ignoring_case(entry.first, name); });
}

Result<HeaderSet> build_header_set(const HeaderPairs& pairs) {
  HeaderSet headers;
  for (const auto& [name, value] : pairs) {
    // One bad pair fails the whole call, and the headers set so far are discarded.
    if (!is_valid_name(name)) {
      return Error("invalid HTTP header name");
    }
    if (!is_valid_value(value)) {
      return Error("failed to parse header value");
    }
    headers.set(name, value);
  }
  return headers;
}

}  // namespace parvane::update
