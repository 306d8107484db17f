#pragma once

// The long string literals of JSON text, found and checked without the JSON library.
//
// nlohmann/json's lexer keeps every token twice while it reads it, the text as read (for its
// error messages) and the decoded value, each in a buffer that doubles as it grows: a release
// note of 15 MiB costs three times its size on top of the text it came from. The library offers
// no way around that, so the few long literals of a document are found here beforehand, checked
// by the same rules as the library's, and read by the library as empty strings; a value the
// reader wants is then decoded straight from the text, once, into a string of its exact size.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace parvane::update {

// One string literal, quotes included: text[begin, end).
struct JsonStringLiteral {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t decoded_size = 0;
};

// Literals shorter than this are left to the JSON library: what its lexer holds for them is
// small beside any document.
inline constexpr std::size_t kLongJsonString = 4096;

// The literals of at least `at_least` bytes, in order, that hold valid JSON string text. Where
// strings begin is told by the quotes outside strings, as in valid JSON; a literal that breaks
// a rule is left out, so that the library reads it and gives its own message.
std::vector<JsonStringLiteral> find_long_json_strings(std::string_view text,
                                                      std::size_t at_least = kLongJsonString);

// The value of a literal that find_long_json_strings returned, as the library would decode it.
std::string decode_json_string(std::string_view text, const JsonStringLiteral& literal);

// A string of valid UTF-8 as the library writes it (quoted; the quote, the backslash and the
// control characters escaped, nothing else), appended to `out`.
void append_json_string(std::string_view value, std::string& out);
// The value of such a literal written the same way, without its decoded value being made.
void append_json_string(std::string_view text, const JsonStringLiteral& literal, std::string& out);

}  // namespace parvane::update
