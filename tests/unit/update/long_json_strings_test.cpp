#include "update/long_json_strings.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "update/json_document.hpp"

namespace parvane::update {
namespace {

using Json = nlohmann::ordered_json;

// What the JSON library itself makes of the text: the value, or its message.
std::string library_reading(const std::string& text) {
  try {
    return Json::parse(text).dump();
  } catch (const Json::exception& error) {
    return error.what();
  }
}

std::string document_reading(const std::string& text) {
  const Result<JsonDocument> document = parse_json_document(text);
  return document.ok() ? document->value.dump() : document.error().message();
}

// Long enough to be read as a stand-in, with `inside` in its middle.
std::string long_literal(const std::string& inside) {
  const std::string padding(kLongJsonString, 'a');
  return "\"" + padding + inside + padding + "\"";
}

TEST(LongJsonStrings, ReadAsTheLibraryReadsThemWhereverTheyStand) {
  // Every rule of a string's text, kept and broken: the value, or the library's message with
  // the place in the text as sent.
  const char* const insides[] = {
      R"(plain text)",
      R"(\" \\ \/ \b \f \n \r \t)",
      R"(\u0000 \u0041 \u00e9 \u20AC \uFFFF)",
      R"(\ud83d\ude00 \uD800\uDC00 \uDBFF\uDFFF)",  // surrogate pairs
      "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
      R"(\ud83d alone)",
      R"(\ud83d\u0041)",
      R"(\ude00 first)",
      R"(\u12G4)",
      R"(\x)",
      "\x01",
      "\x7F \xC0\xAF",     // an overlong form
      "\xED\xA0\x80",      // an encoded surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xE2\x82",          // cut short
      "\xF0\x90\x80",
  };
  for (const char* inside : insides) {
    const std::string literal = long_literal(inside);
    for (const std::string& text : {"{\"notes\": " + literal + ", \"n\": [1, " + literal + "]}",
                                    "{" + literal + ": 1}", literal, "[" + literal + ", tru]"}) {
      EXPECT_EQ(document_reading(text), library_reading(text)) << inside;
    }
  }
  // A literal cut off by the end of the text.
  const std::string open = "[" + long_literal("").substr(0, kLongJsonString + 10);
  EXPECT_EQ(document_reading(open), library_reading(open));
}

TEST(LongJsonStrings, OnlyValidLongLiteralsAreFound) {
  const std::string valid = long_literal(R"(\u00e9)");
  const std::string invalid = long_literal(R"(\x)");
  const std::string text = "[\"short\", " + valid + ", " + invalid + ", \"\\\"\", " + valid + "]";
  const std::vector<JsonStringLiteral> found = find_long_json_strings(text);
  ASSERT_EQ(found.size(), 2u);
  for (const JsonStringLiteral& literal : found) {
    EXPECT_EQ(text.substr(literal.begin, literal.end - literal.begin), valid);
    const std::string value = decode_json_string(text, literal);
    EXPECT_EQ(value, Json::parse(valid).get<std::string>());
    EXPECT_EQ(value.size(), literal.decoded_size);
  }
}

// The library reads a NUL outside strings as the end of its input: what follows one is never a
// literal it reads, so the finder must not find one there either.
TEST(LongJsonStrings, NothingAfterANulOutsideStringsIsALiteral) {
  const std::string valid = long_literal("after");
  const std::string text = "[" + valid + "]" + std::string(1, '\0') + "[" + valid + "]";
  const std::vector<JsonStringLiteral> found = find_long_json_strings(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].begin, 1u);
  EXPECT_EQ(document_reading(text), library_reading(text));
  // As a fuzzer found it: one string to the library, then a NUL and more quotes.
  const std::string one_string("\"I\"\0\0\0\x0f\"u\"\"\xd4\x94\"(", 15);
  EXPECT_EQ(find_long_json_strings(one_string, 0).size(), 1u);
}

}  // namespace
}  // namespace parvane::update
