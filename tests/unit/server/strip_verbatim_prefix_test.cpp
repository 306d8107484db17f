#include "server/strip_verbatim_prefix.hpp"

#include <gtest/gtest.h>

#include <string>

namespace parvane::server {
namespace {

struct PrefixCase {
  std::string input;
  std::string expected;
};

class StripVerbatimPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(StripVerbatimPrefix, YieldsThePlainForm) {
  EXPECT_EQ(strip_verbatim_prefix(std::filesystem::path(GetParam().input)).native(),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    WindowsPathTexts, StripVerbatimPrefix,
    ::testing::Values(
        PrefixCase{R"(\\?\C:\Program Files\Parvane)", R"(C:\Program Files\Parvane)"},
        PrefixCase{R"(\\?\UNC\srv\share\app)", R"(\\srv\share\app)"},
        PrefixCase{R"(C:\Apps\Parvane)", R"(C:\Apps\Parvane)"},
        // Only the upper-case spelling is the system's prefix; anything else is a folder name.
        PrefixCase{R"(\\?\unc\srv\share)", R"(unc\srv\share)"},
        PrefixCase{R"(\\srv\share\app)", R"(\\srv\share\app)"},
        PrefixCase{R"(\\.\C:\Apps)", R"(\\.\C:\Apps)"},
        PrefixCase{R"(\\?C:\Apps)", R"(\\?C:\Apps)"}, PrefixCase{R"(\\?\)", ""},
        PrefixCase{R"(\\?\UNC\)", R"(\\)"}, PrefixCase{"", ""},
        // A stripped path is rebuilt from its text form, ill-formed bytes replaced...
        PrefixCase{"\\\\?\\C:\\caf\xFF", "C:\\caf\xEF\xBF\xBD"},
        // ...but a path without the prefix comes back byte for byte.
        PrefixCase{"C:\\caf\xFF", "C:\\caf\xFF"}));

}  // namespace
}  // namespace parvane::server
