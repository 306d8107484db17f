#include "appdef/glob_pattern.hpp"

#include <gtest/gtest.h>

#include <array>

namespace parvane::appdef {
namespace {

struct Case {
  std::string_view pattern;
  std::string_view text;
  bool matches;
};

TEST(GlobPattern, MatchesLabels) {
  const std::array<Case, 32> cases{{
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "mai", false},
      {"main", "Main", false},
      {"", "", true},
      {"", "x", false},
      {"*", "", true},
      {"*", "anything/at:all", true},
      {"main-*", "main-", true},
      {"main-*", "main-2", true},
      {"main-*", "other-2", false},
      {"*-view", "a-b-view", true},
      {"*-view", "a-view-x", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXcYYb", false},
      {"**", "x", true},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"?", "\xC3\xA9", true},
      {"w[0-9]", "w7", true},
      {"w[0-9]", "wx", false},
      {"w[!0-9]", "wx", true},
      {"w[^0-9]", "w7", false},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"[\xC3\xA9]", "\xC3\xA9", true},
      {"\\*", "*", true},
      {"\\*", "x", false},
      {"a\\?", "a?", true},
      {"*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"m*n", "mn", true},
  }};
  for (const Case& c : cases) {
    Result<GlobPattern> pattern = GlobPattern::compile(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->matches(c.text), c.matches) << c.pattern << " ~ " << c.text;
  }
}

TEST(GlobPattern, RefusesMalformedPatterns) {
  const std::array<std::pair<std::string_view, std::string_view>, 3> cases{{
      {"[abc", "invalid glob pattern `[abc`: unclosed character class"},
      {"a[]", "invalid glob pattern `a[]`: unclosed character class"},
      {"ends\\", "invalid glob pattern `ends\\`: dangling escape"},
  }};
  for (const auto& [pattern, message] : cases) {
    Result<GlobPattern> compiled = GlobPattern::compile(pattern);
    ASSERT_FALSE(compiled) << pattern;
    EXPECT_EQ(compiled.error().message(), message);
  }
}

}  // namespace
}  // namespace parvane::appdef
