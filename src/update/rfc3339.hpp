#pragma once

// RFC 3339 date-times ("2024-05-01T12:30:00.5+02:00"): the release date of a feed, read from
// outside input and written back to pages.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::update {

struct DateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;  // 60 for a leap second
  std::uint32_t nanosecond = 0;
  int offset_minutes = 0;  // east of UTC; "Z" is 0

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Parses the full date-time form. "T" and "Z" may be lower case, and a space may stand for "T"
// as the RFC allows. Fractions beyond nanoseconds are cut off. The error holds the reason only.
Result<DateTime> parse_rfc3339(std::string_view text);

// Writes the canonical form: seconds always, the fraction only when not zero and without
// trailing zeros, "Z" for a zero offset.
std::string format_rfc3339(const DateTime& value);

}  // namespace parvane::update
