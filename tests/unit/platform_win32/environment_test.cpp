/*
 * Checks how environment variables are read on Windows, one at a time through env_var and as a
 * whole through current_environment. Tests set variables in the real process environment, with
 * ScopedEnv for UTF-8 text and WideVariable for values that UTF-8 cannot express. The two readers
 * treat a lone surrogate differently: env_var reports the variable as unset, while the full list
 * keeps it for passing on to a child.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/os.hpp"
#include "support/scoped_env.hpp"

namespace parvane::os {
namespace {

using testing::ScopedEnv;

// A variable set directly through the wide API, to hold a lone surrogate no UTF-8 can carry.
class WideVariable {
 public:
  WideVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    ::SetEnvironmentVariableW(name, value);
  }
  // A null value removes the variable, so it does not leak into later tests.
  ~WideVariable() { ::SetEnvironmentVariableW(name_, nullptr); }
  // A copy would remove the variable when the first of the two objects is destroyed.
  WideVariable(const WideVariable&) = delete;
  WideVariable& operator=(const WideVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const wchar_t* name_;
};

TEST(EnvVar, FindsAVariableByANameOfAnyCase) {
  ScopedEnv env;
  env.set("Parvane_Test_Value", "caf\xC3\xA9");
  EXPECT_EQ(env_var("PARVANE_TEST_VALUE"), "caf\xC3\xA9");
  EXPECT_EQ(env_var("parvane_test_value"), "caf\xC3\xA9");
  env.set("PARVANE_TEST_VALUE", "");
  // A variable set to nothing is expected to read as an empty string, which differs from the
  // nullopt of an unset one below.
  EXPECT_EQ(env_var("Parvane_Test_Value"), "");
  env.unset("PARVANE_TEST_VALUE");
  EXPECT_EQ(env_var("PARVANE_TEST_VALUE"), std::nullopt);
}

TEST(EnvVar, AValueWithALoneSurrogateIsNotUnicodeAndCountsAsUnset) {
  WideVariable lone(L"PARVANE_TEST_LONE", L"a\xD800z");
  EXPECT_EQ(env_var("PARVANE_TEST_LONE"), std::nullopt);
}

TEST(EnvVar, ReadsValuesLongerThanAFirstGuess) {
  ScopedEnv env;
  const std::string value(5000, 'v');
  env.set("PARVANE_TEST_LONG", value);
  EXPECT_EQ(env_var("PARVANE_TEST_LONG"), value);
}

TEST(EnvNamesEqual, IgnoresCaseAsWindowsDoes) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Beyond case, the pairs cover a name that is a prefix of the other in both directions and a
  // digit that looks like a letter.
  const Case cases[] = {
      {"Path", "PATH", true},
      {"path", "pAtH", true},
      {"PATH", "PATHS", false},
      {"PATH", "PAT", false},
      {"PORT", "P0RT", false},
      {"caf\xC3\xA9", "CAF\xC3\x89", true},  // non-ASCII letters too
      {"NODE_ENV", "node_env", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(env_names_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
  }
}

TEST(CurrentEnvironment, HoldsTheVariablesAndKeepsLoneSurrogates) {
  ScopedEnv env;
  // The value holds an equals sign of its own, so an entry must be split at the first one: the
  // name ends there and "a=b" stays whole.
  env.set("PARVANE_TEST_PAIR", "a=b");
  WideVariable lone(L"PARVANE_TEST_LONE", L"a\xD800z");
  const Environment environment = current_environment();
  const auto find = [&](std::string_view name) -> std::optional<std::string> {
    const auto it = std::find_if(environment.begin(), environment.end(),
                                 [&](const auto& entry) { return entry.first == name; });
    return it == environment.end() ? std::nullopt : std::optional(it->second);
  };
  EXPECT_EQ(find("PARVANE_TEST_PAIR"), "a=b");
  // The lone surrogate travels as its three-byte form, so a child receives it unchanged.
  EXPECT_EQ(find("PARVANE_TEST_LONE"), "a\xED\xA0\x80z");
}

}  // namespace
}  // namespace parvane::os
