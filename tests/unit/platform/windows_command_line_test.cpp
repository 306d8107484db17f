/*
 * Tests two ways of putting arguments into one text. The first quotes a list by the Windows rules
 * and must split back into the same list. The second packs a raw UTF-16 command line into a single
 * `--tessory-shell-arguments=` argument, and decoding it gives the split arguments directly.
 */
#include "platform/windows_command_line.hpp"

#include <gtest/gtest.h>

namespace parvane::os {
namespace {

TEST(WindowsCommandLine, QuotedArgumentsSplitBackAsTheyWere) {
  const std::vector<std::string> arguments = {"plain",
                                              "",
                                              "with space",
                                              "tab\there",
                                              "new\nline",
                                              R"(say "hi")",
                                              R"(back\"quote)",
                                              R"(C:\my dir\)",
                                              R"(a\\"b)",
                                              "\"",
                                              "/S",
                                              "lone \xED\xA0\x80 surrogate"};
  EXPECT_EQ(split_windows_command_line(join_windows_arguments(arguments)), arguments);
  // Quotes are added only for blanks or an empty argument. A backslash before the closing quote is
  // doubled so that it does not escape it, and a quote inside a word needs only its own backslash.
  EXPECT_EQ(join_windows_arguments({"plain", "", "a b", R"(C:\a b\)", R"(x"y)"}),
            R"(plain "" "a b" "C:\a b\\" x\"y)");
}

TEST(WindowsCommandLine, ACarriedCommandLineUsesOnlyPlainCharactersAndDecodesExactly) {
  const std::u16string line = u"\"x\\\" /S \\\"y\" C:\\dir [P] {g} %41 \u00FC\xD800\U0001F600";
  const std::string argument = encode_command_line_argument(line);
  // A unit up to 0xFF becomes % and two digits, a larger one %u and four, so the emoji takes two
  // escapes. The percent sign is escaped too: "%41" travels as "%2541" and comes back as "%41",
  // not "A".
  EXPECT_EQ(argument,
            "--tessory-shell-arguments=%22x\\%22%20%2FS%20\\%22y%22%20C:\\dir%20%5BP%5D%20%7Bg%7D"
            "%20%2541%20%FC%uD800%uD83D%uDE00");
  EXPECT_EQ(decode_command_line_argument(argument),
            (std::vector<std::string>{"x\" /S \"y", "C:\\dir", "[P]", "{g}", "%41",
                                      "\xC3\xBC\xED\xA0\x80\xF0\x9F\x98\x80"}));
  // An empty command line is still a carried one: it gives an empty list, not the nullopt of a
  // foreign argument.
  EXPECT_EQ(decode_command_line_argument("--tessory-shell-arguments="), std::vector<std::string>{});
}

TEST(WindowsCommandLine, AnythingElseIsNoCarriedCommandLine) {
  // Refusal covers a misspelt prefix, bare characters that should be escaped, cut-off or non-hex
  // escapes, and lower-case digits as in "%2f".
  for (const std::string argument :
       {"plain", "--tessory-shell-argument=a", "--tessory-shell-arguments=a b",
        "--tessory-shell-arguments=%2", "--tessory-shell-arguments=%u12",
        "--tessory-shell-arguments=%zz", "--tessory-shell-arguments=%2f",
        "--tessory-shell-arguments=a/b"}) {
    EXPECT_FALSE(decode_command_line_argument(argument)) << argument;
  }
}

}  // namespace
}  // namespace parvane::os
