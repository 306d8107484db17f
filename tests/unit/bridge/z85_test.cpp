/*
 * Checks the Z85 text coding in both directions, and the invoke key that is written in it.
 * Encoding turns each 4 bytes into 5 characters and decoding reverses that, so lengths that do not
 * fit are refused instead of padded, with messages that are compared word for word. The key tests
 * build on this: a generated key is decoded with z85_decode to count its bytes, while a key made
 * from given text is used to check the comparison.
 */
#include "bridge/z85.hpp"

#include <gtest/gtest.h>

#include <array>

#include "bridge/invoke_key.hpp"

namespace parvane::bridge {
namespace {

TEST(Z85, EncodesAndDecodesTheReferenceVector) {
  const std::vector<std::uint8_t> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  Result<std::string> text = z85_encode(bytes);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "HelloWorld");
  Result<std::vector<std::uint8_t>> decoded = z85_decode("HelloWorld");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, bytes);
}

TEST(Z85, RoundTripsEveryByteValueAndTheExtremes) {
  // Holds 0 to 255 in order; 256 is a multiple of 4, so it encodes without padding, to 320
  // characters.
  std::vector<std::uint8_t> every_byte(256);
  for (std::size_t i = 0; i < every_byte.size(); ++i) {
    every_byte[i] = static_cast<std::uint8_t>(i);
  }
  // Besides the full range: no bytes at all, which give empty text, and the smallest and largest
  // value of one 32-bit group.
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0, 0, 0, 0},
        std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}, every_byte}) {
    Result<std::string> text = z85_encode(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), bytes.size() / 4 * 5);
    Result<std::vector<std::uint8_t>> decoded = z85_decode(*text);
    ASSERT_TRUE(decoded) << *text;
    EXPECT_EQ(*decoded, bytes);
  }
}

TEST(Z85, RefusesMalformedInput) {
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{1, 2, 3}).error().message(),
            "Z85 input length 3 is not a multiple of 4");
  // Each text is paired with its expected message; an empty message means that the text decodes.
  // The last one is just past the top: four 0xFF bytes encode as %nSc0, so %nSc1 stands for 2^32,
  // which no longer fits in a group.
  const std::array<std::pair<std::string_view, std::string_view>, 4> cases{{
      {"Hello", ""},
      {"Hell", "Z85 text length 4 is not a multiple of 5"},
      {"Hello Worl", "invalid Z85 character at offset 5"},
      {"%nSc1", "Z85 group at offset 0 exceeds 32 bits"},
  }};
  for (const auto& [text, message] : cases) {
    Result<std::vector<std::uint8_t>> decoded = z85_decode(text);
    if (message.empty()) {
      EXPECT_TRUE(decoded) << text;
    } else {
      ASSERT_FALSE(decoded) << text;
      EXPECT_EQ(decoded.error().message(), message);
    }
  }
}

TEST(InvokeKey, Is16RandomBytesIn20Characters) {
  Result<InvokeKey> first = InvokeKey::generate();
  Result<InvokeKey> second = InvokeKey::generate();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->text().size(), 20u);
  // 20 characters are four groups of 5, hence 4 * 4 = 16 bytes; decoding also proves that the text
  // uses only Z85 characters.
  Result<std::vector<std::uint8_t>> bytes = z85_decode(first->text());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 16u);
  // Two draws of 128 random bits are equal with probability 2^-128.
  EXPECT_NE(first->text(), second->text());
}

TEST(InvokeKey, MatchesOnlyItsOwnText) {
  const InvokeKey key = InvokeKey::from_text("0123456789abcdefghij");
  EXPECT_TRUE(key.matches("0123456789abcdefghij"));
  // In turn: empty, one character short, a last letter that differs only in case, one character
  // too long, and a wrong first character. A comparison of just the common prefix would let some
  // of these through.
  for (std::string_view other : {"", "0123456789abcdefghi", "0123456789abcdefghiJ",
                                 "0123456789abcdefghijk", "x123456789abcdefghij"}) {
    EXPECT_FALSE(key.matches(other)) << other;
  }
}

}  // namespace
}  // namespace parvane::bridge
