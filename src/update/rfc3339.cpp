/*
 * Converts between RFC 3339 text and DateTime. Parsing runs a Reader once over the text, field by
 * field in the order written, and the first step that fails ends it with its reason. Each number
 * is range-checked as it is read, which later steps build on. Formatting writes the fields back
 * without checking them, so a caller that needs certainty has to parse the result again.
 */
#include "update/rfc3339.hpp"

#include <cstdio>

#include "platform/result.hpp"

namespace parvane::update {
namespace {

bool is_leap_year(int year) {
  // 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be known to lie in 1 to 12, since it indexes the table.
int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Reads the text left to right; every step either consumes what it expects or says why not.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool at_end() const { return text_.empty(); }
  // Call peek and skip only after at_end has returned false; neither is defined on an empty view.
  char peek() const { return text_.front(); }
  void skip() { text_.remove_prefix(1); }

  // Reads exactly count digits, so "5" fails where two are wanted and a third digit is left for
  // the next step to reject. Nothing is consumed on failure.
  Result<int> digits(std::size_t count, int min, int max, const char* what) {
    if (text_.size() < count) {
      return Error(std::string("premature end of input in the ") + what);
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[i];
      if (c < '0' || c > '9') {
        return Error(std::string("the ") + what + " must be " + std::to_string(count) + " digits");
      }
      value = value * 10 + (c - '0');
    }
    if (value < min || value > max) {
      return Error(std::string("the ") + what + " is out of range");
    }
    text_.remove_prefix(count);
    return value;
  }

  // Consumes one character that may be any of choices, not the whole string: "+-" accepts either
  // sign.
  Result<void> literal(std::string_view choices, const char* what) {
    if (text_.empty()) {
      return Error(std::string("premature end of input, expected ") + what);
    }
    if (choices.find(text_.front()) == std::string_view::npos) {
      return Error(std::string("expected ") + what);
    }
    text_.remove_prefix(1);
    return {};
  }

 private:
  std::string_view text_;
};

Result<std::uint32_t> read_fraction(Reader& reader) {
  std::uint32_t nanosecond = 0;
  int digits = 0;
  while (!reader.at_end() && reader.peek() >= '0' && reader.peek() <= '9') {
    // Digits past the ninth are consumed but not added, which truncates instead of rounding and
    // keeps the value at 999999999 or less, within 32 bits.
    if (digits < 9) {
      nanosecond = nanosecond * 10 + static_cast<std::uint32_t>(reader.peek() - '0');
    }
    ++digits;
    reader.skip();
  }
  if (digits == 0) {
    return Error("the fraction of a second must have at least one digit");
  }
  // Scales a short fraction up to nanoseconds: "5" leaves the value 5 after one digit, and eight
  // multiplications make it 500000000.
  for (; digits < 9; ++digits) {
    nanosecond *= 10;
  }
  return nanosecond;
}

Result<int> read_offset(Reader& reader) {
  if (reader.at_end()) {
    return Error("premature end of input, expected the UTC offset");
  }
  // Kept before literal consumes it, because the sign is applied only once hours and minutes are
  // known.
  const char sign = reader.peek();
  if (sign == 'Z' || sign == 'z') {
    reader.skip();
    return 0;
  }
  PARVANE_TRY(reader.literal("+-", "the UTC offset"));
  int hours = 0;
  int minutes = 0;
  PARVANE_TRY_ASSIGN(hours, reader.digits(2, 0, 23, "offset hour"));
  PARVANE_TRY(reader.literal(":", "':' in the UTC offset"));
  PARVANE_TRY_ASSIGN(minutes, reader.digits(2, 0, 59, "offset minute"));
  // "-05:30" gives 5 * 60 + 30 = 330, returned as -330.
  const int offset = hours * 60 + minutes;
  return sign == '-' ? -offset : offset;
}

}  // namespace

Result<DateTime> parse_rfc3339(std::string_view text) {
  Reader reader(text);
  DateTime value;
  PARVANE_TRY_ASSIGN(value.year, reader.digits(4, 0, 9999, "year"));
  PARVANE_TRY(reader.literal("-", "'-' after the year"));
  PARVANE_TRY_ASSIGN(value.month, reader.digits(2, 1, 12, "month"));
  PARVANE_TRY(reader.literal("-", "'-' after the month"));
  // The upper limit needs the year and month read above, so 2023-02-29 fails here while 2024-02-29
  // passes.
  PARVANE_TRY_ASSIGN(value.day, reader.digits(2, 1, days_in_month(value.year, value.month), "day"));
  PARVANE_TRY(reader.literal("Tt ", "'T' between the date and the time"));
  PARVANE_TRY_ASSIGN(value.hour, reader.digits(2, 0, 23, "hour"));
  PARVANE_TRY(reader.literal(":", "':' after the hour"));
  PARVANE_TRY_ASSIGN(value.minute, reader.digits(2, 0, 59, "minute"));
  PARVANE_TRY(reader.literal(":", "':' after the minute"));
  PARVANE_TRY_ASSIGN(value.second, reader.digits(2, 0, 60, "second"));
  // The hour is not looked at: 23:59:60 and 10:59:60 both pass, 23:58:60 does not.
  if (value.second == 60 && value.minute != 59) {
    return Error("a leap second can only follow the 59th minute");
  }
  if (!reader.at_end() && reader.peek() == '.') {
    reader.skip();
    PARVANE_TRY_ASSIGN(value.nanosecond, read_fraction(reader));
  }
  PARVANE_TRY_ASSIGN(value.offset_minutes, read_offset(reader));
  // The whole text has to be a date-time; even a trailing space is refused.
  if (!reader.at_end()) {
    return Error("unexpected characters after the date-time");
  }
  return value;
}

std::string format_rfc3339(const DateTime& value) {
  char text[64];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", value.year,
                             value.month, value.day, value.hour, value.minute, value.second);
  std::string result(text, static_cast<std::size_t>(length));
  if (value.nanosecond != 0) {
    std::snprintf(text, sizeof text, ".%09u", static_cast<unsigned>(value.nanosecond));
    std::string fraction(text);
    // ".500000000" becomes ".5". The test for zero above guarantees a digit to stop at, so the
    // point is never left alone.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    result += fraction;
  }
  if (value.offset_minutes == 0) {
    return result + "Z";
  }
  // Splitting the absolute value keeps the sign out of both parts: -330 prints as "-05:30", and
  // -30 keeps its minus although its hour is 0.
  const int magnitude = value.offset_minutes < 0 ? -value.offset_minutes : value.offset_minutes;
  length = std::snprintf(text, sizeof text, "%c%02d:%02d", value.offset_minutes < 0 ? '-' : '+',
                         magnitude / 60, magnitude % 60);
  return result + std::string(text, static_cast<std::size_t>(length));
}

}  // namespace parvane::update
