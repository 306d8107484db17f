#include "update/canonical_json_text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/reply.hpp"
#include "large_json_text.hpp"
#include "support/peak_memory.hpp"
#include "update/long_json_strings.hpp"

namespace parvane::update {
namespace {

std::string bridge_writing(const std::string& text) {
  return bridge::json_text(nlohmann::ordered_json::parse(text));
}

std::string canonical(const std::string& text) {
  std::string out = "prefix ";
  append_canonical_json_text(text, out);
  EXPECT_TRUE(out.starts_with("prefix ")) << text;
  return out.substr(7);
}

TEST(CanonicalJsonText, WritesTheBytesTheBridgeWritesForTheValue) {
  const std::string long_text(kLongJsonString, 'a');
  const std::string texts[] = {
      R"( {"version" : "1.2.0", "empty": {}, "none": [], "nested": [[], [{}], {"a": [1]}]} )",
      R"([0, -0, 1E2, 1e308, -1.5e-7, 0.1, 12345678901234567890, -9223372036854775808,
          18446744073709551615, 18446744073709551616, 3.0, true, false, null])",
      R"(["\u0041\u00e9\u20ac\ud83d\ude00", "\/ \" \\ \b \f \n \r \t \u0001 \u001f \u007f",
          "é € 😀", {"k\u00e9y\n": "v"}])",
      "\xEF\xBB\xBF"
      R"({"after a byte order mark": 1})",
      R"("a top-level string")",
      "42",
      // A key given twice in one object keeps its first place and takes its last value.
      R"({"a": 1, "b": {"x": 1, "x": [2]}, "a": 3})",
      "[\"" + long_text + R"(\u00e9\n\"\ud83d\ude00", {")" + long_text + R"(\t": ")" + long_text +
          "\"}]",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(canonical(text), bridge_writing(text)) << text;
  }
}

TEST(CanonicalJsonText, AStringIsWrittenAsTheBridgeWritesIt) {
  const std::string value = "quote \" backslash \\ controls \b\f\n\r\t\x01\x1f\x7f / é 😀";
  std::string out;
  append_json_string(value, out);
  EXPECT_EQ(out, bridge::json_text(nlohmann::ordered_json(value)));
}

TEST(CanonicalJsonText, ALargeDocumentCostsTheTextWrittenAndLittleElse) {
  // What writing may cost beside the text it reads and the text it writes, as a share of the
  // text read. A value built whole would cost many times the text.
  struct Shape {
    std::string text;
    double beside;
  };
  const Shape shapes[] = {
      // Small values: nothing is kept of them.
      {testing::large_json_text(
           "[", [](int n) { return std::to_string(n % 10); }, "]"),
       0.1},
      // A long string: written from the text, never decoded.
      {testing::large_json_text(
           "[\"", [](int) { return R"(a\u00e9\n)"; }, "\"]"),
       0.1},
      // A map of many tiny members: a hash of each key, to tell a repeat, 8 bytes for each of
      // the members of 14.
      {testing::large_json_text(
           "{", [](int n) { return "\"p" + std::to_string(n) + R"(":{"u":"s"})"; }, "}"),
       0.6},
  };
  for (const auto& [text, beside] : shapes) {
    std::string out;
    out.reserve(text.size() * 2);  // only the pages written count
    const testing::PeakMemoryGrowth growth;
    append_canonical_json_text(text, out);
    ASSERT_EQ(out.front(), text.front());
    if (testing::kPeakMemoryIsTelling) {
      EXPECT_LT(static_cast<double>(growth.bytes()),
                static_cast<double>(out.size()) + beside * text.size())
          << text.substr(0, 60);
    }
  }
}

}  // namespace
}  // namespace parvane::update
