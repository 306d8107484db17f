/*
 * Checks that build_header_set turns name and value pairs into a HeaderSet, merging names that
 * differ only in letter case and refusing text that HTTP does not allow.
 */
#include "update/header_set.hpp"

#include <gtest/gtest.h>

namespace parvane::update {
namespace {

TEST(HeaderSet, ALaterPairOfTheSameNameReplacesTheValueInPlace) {
  const Result<HeaderSet> headers =
      build_header_set({{"X-One", "1"}, {"Accept", "text/plain"}, {"x-one", "2"}});
  ASSERT_TRUE(headers.ok());
  // The first pair's spelling and position stay; only its value becomes "2".
  EXPECT_EQ(headers->entries(), (HeaderPairs{{"X-One", "2"}, {"Accept", "text/plain"}}));
  EXPECT_TRUE(headers->contains("ACCEPT"));
  EXPECT_FALSE(headers->contains("Accept-Language"));
}

TEST(HeaderSet, RefusesNamesAndValuesThatAreNotHttp) {
  struct Case {
    HeaderPairs pairs;
    const char* message;
  };
  const Case cases[] = {
      {{{"", "v"}}, "invalid HTTP header name"},
      {{{"Bad Name", "v"}}, "invalid HTTP header name"},
      {{{"Bad:Name", "v"}}, "invalid HTTP header name"},
      {{{"X-Ok", "line\r\nX-Injected: 1"}}, "failed to parse header value"},
      {{{"X-Ok", std::string("nul\0", 4)}}, "failed to parse header value"},
      {{{"X-Ok", "del\x7f"}}, "failed to parse header value"},
  };
  for (const Case& c : cases) {
    const Result<HeaderSet> headers = build_header_set(c.pairs);
    ASSERT_FALSE(headers.ok()) << c.pairs[0].first;
    EXPECT_EQ(headers.error().message(), c.message) << c.pairs[0].first;
  }
  // Tabs, bytes above 0x7F and empty values are allowed, unlike the control characters above.
  EXPECT_TRUE(build_header_set({{"X-Tab", "a\tb \xC3\xA9"}, {"X-Empty", ""}}).ok());
}

}  // namespace
}  // namespace parvane::update
