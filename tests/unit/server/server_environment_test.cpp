/*
 * Checks how with_server_environment merges a fixed server configuration into an inherited list of
 * variables. Each test merges kServer into a base list and compares the result with
 * kServerVariables, the twelve pairs that configuration must yield. The optional third argument
 * decides when two names are the same, so the tests can apply an exact rule, a case-blind one or
 * the platform's default. The result is an ordered list, so position matters as well as content.
 */
#include "server/server_environment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace parvane::server {
namespace {

const ServerEnvironment kServer{
    .port = 4321,
    .encryption_key = "a2V5",
    .user_data_dir = "/home/u/.local/share/com.brevimo.tessory",
    .db_path = "/home/u/.local/share/com.brevimo.tessory/tessory-desktop.db",
    .migrations_dir = "/opt/parvane/next/migrations",
    .seed_dir = "/opt/parvane/next/seed",
};

// The order is part of the expectation, because the lists are compared element by element. The
// four path values appear twice, under PARVANE_ and TESSORY_ names, and a change to kServer must
// be repeated here.
const os::Environment kServerVariables{
    {"NODE_ENV", "production"},
    {"HOSTNAME", "127.0.0.1"},
    {"PORT", "4321"},
    {"APP_ENCRYPTION_KEY", "a2V5"},
    {"PARVANE_USER_DATA_DIR", "/home/u/.local/share/com.brevimo.tessory"},
    {"PARVANE_DB_PATH", "/home/u/.local/share/com.brevimo.tessory/tessory-desktop.db"},
    {"PARVANE_MIGRATIONS_DIR", "/opt/parvane/next/migrations"},
    {"PARVANE_SEED_DIR", "/opt/parvane/next/seed"},
    {"TESSORY_USER_DATA_DIR", "/home/u/.local/share/com.brevimo.tessory"},
    {"TESSORY_DB_PATH", "/home/u/.local/share/com.brevimo.tessory/tessory-desktop.db"},
    {"TESSORY_MIGRATIONS_DIR", "/opt/parvane/next/migrations"},
    {"TESSORY_SEED_DIR", "/opt/parvane/next/seed"},
};

bool exact(std::string_view a, std::string_view b) {
  return a == b;
}

bool ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // std::toupper is undefined for negative values other than EOF, so a char that may be signed
    // has to become unsigned first.
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

TEST(WithServerEnvironment, AddsTheTwelveVariablesAfterTheInheritedOnes) {
  const os::Environment base{{"PATH", "/usr/bin"}, {"LANG", "fa_IR.UTF-8"}};

  os::Environment expected = base;
  expected.insert(expected.end(), kServerVariables.begin(), kServerVariables.end());
  EXPECT_EQ(with_server_environment(base, kServer, exact), expected);
}

TEST(WithServerEnvironment, ReplacesInheritedValuesInPlaceAndKeepsTheRest) {
  const os::Environment base{{"HOSTNAME", "workstation"},
                             {"PATH", "/usr/bin"},
                             {"NODE_ENV", "development"},
                             {"PORT", "0080"},
                             {"PORT", "3000"},
                             {"TESSORY_SEED_DIR", "/old/seed"}};

  // PORT is inherited twice. The first entry takes the new value where it stands and the second is
  // dropped, so the five names in the prefix keep their inherited order.
  const os::Environment merged = with_server_environment(base, kServer, exact);

  const os::Environment expected_prefix{{"HOSTNAME", "127.0.0.1"},
                                        {"PATH", "/usr/bin"},
                                        {"NODE_ENV", "production"},
                                        {"PORT", "4321"},
                                        {"TESSORY_SEED_DIR", "/opt/parvane/next/seed"}};
  ASSERT_GE(merged.size(), expected_prefix.size());
  EXPECT_EQ(os::Environment(merged.begin(), merged.begin() + 5), expected_prefix);
  // PATH is the one inherited name outside the twelve, which makes 1 + 12 = 13 entries.
  EXPECT_EQ(merged.size(), 1 + kServerVariables.size());
}

TEST(WithServerEnvironment, ReplacesOtherSpellingsWhereCaseDoesNotCount) {
  const os::Environment base{{"node_env", "development"}, {"Port", "1"}, {"Path", "C:\\bin"}};

  const os::Environment insensitive = with_server_environment(base, kServer, ignoring_case);
  EXPECT_EQ(insensitive.size(), 1 + kServerVariables.size());
  // The name is rewritten along with the value: node_env comes back as NODE_ENV, in its old
  // position.
  EXPECT_EQ(insensitive[0], (std::pair<std::string, std::string>{"NODE_ENV", "production"}));
  EXPECT_EQ(insensitive[1], (std::pair<std::string, std::string>{"PORT", "4321"}));
  EXPECT_EQ(insensitive[2], (std::pair<std::string, std::string>{"Path", "C:\\bin"}));

  // Where case counts, those are different variables and pass through untouched.
  const os::Environment sensitive = with_server_environment(base, kServer, exact);
  // Nothing matches exactly, so the three inherited entries are followed by all twelve new ones,
  // 15 in total.
  EXPECT_EQ(sensitive.size(), base.size() + kServerVariables.size());
  EXPECT_EQ(os::Environment(sensitive.begin(), sensitive.begin() + 3), base);
}

TEST(WithServerEnvironment, DefaultsToThePlatformsRuleForNames) {
  const os::Environment merged = with_server_environment({{"Hostname", "workstation"}}, kServer);
#ifdef _WIN32
  // Hostname and HOSTNAME are one variable on Windows, so the inherited entry is absorbed and
  // twelve remain. Elsewhere it stays as a thirteenth.
  EXPECT_EQ(merged.size(), kServerVariables.size());
#else
  EXPECT_EQ(merged.size(), 1 + kServerVariables.size());
  EXPECT_EQ(merged[0], (std::pair<std::string, std::string>{"Hostname", "workstation"}));
#endif
}

}  // namespace
}  // namespace parvane::server
