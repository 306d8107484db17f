/*
 * Pins down the text helpers byte by byte: UTF-8 repair and validation, trimming, hex, and
 * conversion to and from UTF-16. Two conversions are set against each other: the lossy one
 * replaces an unpaired surrogate, while the WTF-8 one carries it through both ways. Inputs are
 * spelled as escapes so that ill-formed sequences reach the functions exactly.
 */
#include "platform/text.hpp"

#include <gtest/gtest.h>

namespace parvane::text {
namespace {

TEST(Utf8Lossy, ReplacesEachIllFormedByteAndKeepsTheRest) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},                                  // truncated sequence
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong '/'
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_lossy(c.input), c.expected) << c.input;
    // Repair leaves only well-formed text alone, so comparing input with expected output also
    // gives the right answer for is_valid_utf8.
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.input;
  }
}

TEST(TrimUnicodeWhitespace, StripsEveryWhiteSpaceCharacterAtBothEnds) {
  EXPECT_EQ(trim_unicode_whitespace(" \t\r\nkey=\n"), "key=");
  // U+00A0, U+2003, U+3000 and U+0085 count as white space; U+200B (zero width) does not.
  EXPECT_EQ(trim_unicode_whitespace("\xC2\xA0\xE2\x80\x83key\xE3\x80\x80\xC2\x85"), "key");
  EXPECT_EQ(trim_unicode_whitespace("\xE2\x80\x8Bkey"), "\xE2\x80\x8Bkey");
  EXPECT_EQ(trim_unicode_whitespace("in ner"), "in ner");
  EXPECT_EQ(trim_unicode_whitespace(" \n "), "");
}

TEST(ToHex, TwoLowerCaseDigitsPerByte) {
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(to_hex(bytes), "000fa5ff");
  EXPECT_EQ(to_hex({}), "");
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(utf16_to_utf8_lossy(u"C:\\Users\\\xD800x"), "C:\\Users\\\xEF\xBF\xBDx");
  EXPECT_EQ(utf16_to_utf8_lossy(utf8_to_utf16("\xF0\x9F\xA6\x8B wing")), "\xF0\x9F\xA6\x8B wing");
}

TEST(Wtf8, KeepsUnpairedSurrogatesAndRefusesOtherBytes) {
  // The spaces keep U+D800 and U+DFFF apart; side by side in UTF-16 they would form a valid pair
  // and come back as one four-byte character.
  const std::string text = "a\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80 \xED\xA0\x80 \xED\xBF\xBF";
  const std::optional<std::u16string> units = wtf8_to_utf16(text);
  ASSERT_TRUE(units);
  EXPECT_EQ(*units, u"a\u00FC\u65E5\U0001F600 \xD800 \xDFFF");
  EXPECT_EQ(utf16_to_wtf8(*units), text);
  // In order: a byte that UTF-8 does not use, an overlong zero, a truncated sequence, and
  // U+110000, one past the last code point.
  for (const std::string bad : {"\xFF", "\xC0\x80", "\xE6\x97", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(wtf8_to_utf16(bad)) << bad;
  }
}

}  // namespace
}  // namespace parvane::text
