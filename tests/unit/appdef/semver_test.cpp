/*
 * Checks that parse_semver accepts strict three-part versions, which to_string writes back
 * unchanged, and refuses everything looser.
 */
#include "appdef/semver.hpp"

#include <gtest/gtest.h>

namespace parvane {
namespace {

// Missing or extra parts, leading zeros ("01.0.0", "1.0.0-01"), a "v" prefix and empty suffixes
// are refused.
TEST(ParseSemver, ReadsTheCanonicalFormAndRefusesOthers) {
  const std::pair<const char*, const char*> good[] = {
      {"1.0.0", "1.0.0"},
      {"0.12.345", "0.12.345"},
      {"1.2.3-rc.1+build.7", "1.2.3-rc.1+build.7"},
      {"1.0.0+7", "1.0.0+7"},
  };
  for (const auto& [text, canonical] : good) {
    Result<SemVer> version = parse_semver(text);
    ASSERT_TRUE(version.ok()) << text << ": " << version.error().message();
    EXPECT_EQ(version->to_string(), canonical);
  }
  for (const char* bad :
       {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.0-", "1.0.0-01", "v1.0.0", "1.0.0+", "1.0.x"}) {
    EXPECT_FALSE(parse_semver(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace parvane
