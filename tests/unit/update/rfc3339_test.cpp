/*
 * Runs parse_rfc3339() and format_rfc3339() over two tables. Accepted texts must give the exact
 * fields and then a canonical text, which may differ from the input; refused texts must give the
 * exact reason. Each table row becomes a test of its own through the parameterised suites.
 */
#include "update/rfc3339.hpp"

#include <gtest/gtest.h>

namespace parvane::update {
namespace {

struct ValidCase {
  const char* text;
  // In order: year, month, day, hour, minute, second, nanoseconds and offset in minutes, so -05:30
  // is -(5 * 60 + 30) = -330.
  DateTime value;
  const char* canonical;
};

class Rfc3339ValidTest : public ::testing::TestWithParam<ValidCase> {};

TEST_P(Rfc3339ValidTest, ParsesAndWritesCanonicalForm) {
  const Result<DateTime> parsed = parse_rfc3339(GetParam().text);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message();
  EXPECT_EQ(parsed.value(), GetParam().value);
  EXPECT_EQ(format_rfc3339(parsed.value()), GetParam().canonical);
}

// A lower-case t or z, a space and +00:00 come back as T and Z. Fractions keep nine digits and
// lose trailing zeros: .5 is 500000000 ns and is written .5 again, while .000 disappears. Second
// 60 stays 60 instead of rolling over into the next day.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rfc3339ValidTest,
    ::testing::Values(
        ValidCase{"2024-05-01T12:30:00Z", {2024, 5, 1, 12, 30, 0, 0, 0}, "2024-05-01T12:30:00Z"},
        ValidCase{"2024-05-01t12:30:00z", {2024, 5, 1, 12, 30, 0, 0, 0}, "2024-05-01T12:30:00Z"},
        ValidCase{
            "2024-05-01 12:30:00+00:00", {2024, 5, 1, 12, 30, 0, 0, 0}, "2024-05-01T12:30:00Z"},
        ValidCase{"2024-02-29T23:59:59.5+02:00",
                  {2024, 2, 29, 23, 59, 59, 500000000, 120},
                  "2024-02-29T23:59:59.5+02:00"},
        ValidCase{"1999-12-31T00:00:00.123456789123-05:30",
                  {1999, 12, 31, 0, 0, 0, 123456789, -330},
                  "1999-12-31T00:00:00.123456789-05:30"},
        ValidCase{"2016-12-31T23:59:60Z", {2016, 12, 31, 23, 59, 60, 0, 0}, "2016-12-31T23:59:60Z"},
        ValidCase{
            "2000-02-29T00:00:00.000Z", {2000, 2, 29, 0, 0, 0, 0, 0}, "2000-02-29T00:00:00Z"}));

struct InvalidCase {
  const char* text;
  const char* reason;
};

class Rfc3339InvalidTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(Rfc3339InvalidTest, RefusesWithReason) {
  const Result<DateTime> parsed = parse_rfc3339(GetParam().text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().message(), GetParam().reason);
}

// 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 in the valid table
// has one. 12:30:60 fails because its minute is 30, not 59.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rfc3339InvalidTest,
    ::testing::Values(
        InvalidCase{"", "premature end of input in the year"},
        InvalidCase{"2024-05-01",
                    "premature end of input, expected 'T' between the date and "
                    "the time"},
        InvalidCase{"2024-05-01T12:30:00", "premature end of input, expected the UTC offset"},
        InvalidCase{"2024-13-01T00:00:00Z", "the month is out of range"},
        InvalidCase{"2023-02-29T00:00:00Z", "the day is out of range"},
        InvalidCase{"1900-02-29T00:00:00Z", "the day is out of range"},
        InvalidCase{"2024-04-31T00:00:00Z", "the day is out of range"},
        InvalidCase{"2024-05-01T24:00:00Z", "the hour is out of range"},
        InvalidCase{"2024-05-01T12:30:60Z", "a leap second can only follow the 59th minute"},
        InvalidCase{"2024-05-01T12:30:00.Z",
                    "the fraction of a second must have at least one digit"},
        InvalidCase{"2024-05-01T12:30:00+2:00", "the offset hour must be 2 digits"},
        InvalidCase{"2024-05-01T12:30:00+02:00 ", "unexpected characters after the date-time"},
        InvalidCase{"24-05-01T12:30:00Z", "the year must be 4 digits"},
        InvalidCase{"2024/05/01T12:30:00Z", "expected '-' after the year"}));

}  // namespace
}  // namespace parvane::update
