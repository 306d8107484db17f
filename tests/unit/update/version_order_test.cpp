/*
 * Checks the total order of versions and the update decision built on it. A table of pairs, each
 * with the lower version first, runs through one parameterized test that compares in both
 * directions and then asks whether one version is an update for the other. Equal versions are
 * covered separately, since the table can only hold pairs that differ.
 */
#include "update/version_order.hpp"

#include <gtest/gtest.h>

namespace parvane::update {
namespace {

// The lower version must be strictly lower; an equal pair would fail the test.
struct OrderCase {
  const char* lower;
  const char* higher;
};

class VersionOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(VersionOrderTest, OrdersLowerBeforeHigher) {
  const SemVer lower = parse_semver(GetParam().lower).value();
  const SemVer higher = parse_semver(GetParam().higher).value();
  EXPECT_EQ(compare_versions(lower, higher), std::strong_ordering::less);
  EXPECT_EQ(compare_versions(higher, lower), std::strong_ordering::greater);
  // The first argument is the offered version and the second the installed one; the last allows
  // downgrades. With it set, a lower version counts as an update too.
  EXPECT_TRUE(is_update(higher, lower, false));
  EXPECT_FALSE(is_update(lower, higher, false));
  EXPECT_TRUE(is_update(lower, higher, true));
}

// Numbers compare by value, so 1.9.0 comes before 1.10.0 although plain text order would reverse
// them. In the last pair the pre-release decides before build metadata is looked at: 1.0.0-rc.1+9
// stays below 1.0.0 even though metadata alone would sort it higher.
INSTANTIATE_TEST_SUITE_P(
    Precedence, VersionOrderTest,
    ::testing::Values(OrderCase{"1.0.0", "2.0.0"}, OrderCase{"2.0.0", "2.1.0"},
                      OrderCase{"2.1.0", "2.1.1"}, OrderCase{"1.9.0", "1.10.0"},
                      // The examples of the semantic-versioning rules, in their order.
                      OrderCase{"1.0.0-alpha", "1.0.0-alpha.1"},
                      OrderCase{"1.0.0-alpha.1", "1.0.0-alpha.beta"},
                      OrderCase{"1.0.0-alpha.beta", "1.0.0-beta"},
                      OrderCase{"1.0.0-beta", "1.0.0-beta.2"},
                      OrderCase{"1.0.0-beta.2", "1.0.0-beta.11"},
                      OrderCase{"1.0.0-beta.11", "1.0.0-rc.1"}, OrderCase{"1.0.0-rc.1", "1.0.0"},
                      // Numeric identifiers beyond 64 bits still compare as numbers.
                      OrderCase{"1.0.0-99999999999999999999", "1.0.0-100000000000000000000"},
                      OrderCase{"1.0.0-9", "1.0.0-a"},
                      // Build metadata is the last tie-break: none sorts first, then the same
                      // identifier rules, with fewer leading zeros first.
                      OrderCase{"1.0.0", "1.0.0+1"}, OrderCase{"1.0.0+2", "1.0.0+10"},
                      OrderCase{"1.0.0+7", "1.0.0+07"}, OrderCase{"1.0.0+1", "1.0.0+a"},
                      OrderCase{"1.0.0+a", "1.0.0+a.1"}, OrderCase{"1.0.0+abc", "1.0.0+abd"},
                      OrderCase{"1.0.0-rc.1+9", "1.0.0"}));

// Allowing downgrades admits a version that differs in either direction, but never the same one,
// which would otherwise be offered again after each install.
TEST(VersionOrder, EqualVersionsAreNoUpdateEvenWithDowngradesAllowed) {
  for (const char* text : {"1.0.0", "1.2.3-rc.1", "1.0.0+7", "1.0.0-a+b.c"}) {
    const SemVer version = parse_semver(text).value();
    EXPECT_EQ(compare_versions(version, version), std::strong_ordering::equal) << text;
    EXPECT_FALSE(is_update(version, version, false)) << text;
    EXPECT_FALSE(is_update(version, version, true)) << text;
  }
}

}  // namespace
}  // namespace parvane::update
