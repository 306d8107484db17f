#pragma once

// JSON text as the JSON library is given it: each long string literal (long_json_strings.hpp)
// stands as "", so that the library's lexer never holds it. The reader of the library's events
// asks, when it is handed a string, whether it was one of those, and decodes it from the text
// only if it wants the value.

#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "update/long_json_strings.hpp"

namespace parvane::update {

// The types the JSON library's event parser asks of a handler of its events.
struct JsonEventTypes {
  using number_integer_t = nlohmann::ordered_json::number_integer_t;
  using number_unsigned_t = nlohmann::ordered_json::number_unsigned_t;
  using number_float_t = nlohmann::ordered_json::number_float_t;
  using string_t = nlohmann::ordered_json::string_t;
  using binary_t = nlohmann::ordered_json::binary_t;
};

class JsonStandInText {
 public:
  // The characters of the text with the stand-ins in place, read once from the front.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Iterator() = default;
    char operator*() const;
    Iterator& operator++();
    void operator++(int) { ++*this; }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    friend class JsonStandInText;
    Iterator(JsonStandInText* owner, std::size_t at) : owner_(owner), at_(at) {}

    JsonStandInText* owner_ = nullptr;
    // In the text. A stand-in is its literal's own two quotes: from the opening one the next
    // step leads to the closing one.
    std::size_t at_ = 0;
  };

  JsonStandInText(std::string_view text, std::vector<JsonStringLiteral> literals);

  Iterator begin() { return {this, 0}; }
  Iterator end() { return {this, text_.size()}; }

  // The literal whose stand-in was the last thing read, if it was: a string the library has
  // just handed on. Asked once per string; the answer is forgotten with the next character.
  std::optional<JsonStringLiteral> just_read() const;

  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  std::vector<JsonStringLiteral> literals_;
  std::size_t next_ = 0;  // the first literal not yet reached
  bool stand_in_just_read_ = false;
};

}  // namespace parvane::update
