#include "update/json_document.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "update/json_stand_in_text.hpp"
#include "update/long_json_strings.hpp"

namespace parvane::update {
namespace {

using Json = nlohmann::ordered_json;

// One open object or array whose members are (some of them) wanted.
struct OpenContainer {
  Json* value = nullptr;
  // Where each wanted key of an object sits among its members: a repeat is found, and its
  // value replaced, without a walk along the members.
  std::map<std::string, std::size_t, std::less<>> wanted_keys;
  std::optional<std::size_t> next_member;  // the wanted member whose key came last
};

// Builds the wanted values from the parser's events. Strings are moved out of the parser's
// token buffer rather than copied, and a long one the parser read as a stand-in is decoded from
// the text only when it is wanted; a value that is not wanted is never built, and the inside
// of a container that is not wanted is only counted, so that nesting costs nothing there.
class WantedValueBuilder : public JsonEventTypes {
 public:
  WantedValueBuilder(const JsonInterest& wanted, const JsonFinished& finished,
                     JsonDocument& document, const JsonStandInText& stand_ins)
      : wanted_(wanted), finished_(finished), document_(document), stand_ins_(stand_ins) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(number_integer_t value) { return put(value); }
  bool number_unsigned(number_unsigned_t value) { return put(value); }
  bool number_float(number_float_t value, const string_t&) { return put(value); }
  bool string(string_t& value) {
    const std::optional<JsonStringLiteral> stand_in = stand_in_just_read();
    if (!stand_in) {
      return put(std::move(value));
    }
    if (Json* place = place_for_next()) {
      *place = decode_json_string(stand_ins_.text(), *stand_in);
      tell_finished(*place);
    }
    return true;
  }
  bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& key) {
    if (passed_over_depth_ > 0) {
      return true;
    }
    OpenContainer& container = open_.back();
    // Moved, not copied: a key the reader does not want may be as long as the whole text.
    const std::optional<JsonStringLiteral> stand_in = stand_in_just_read();
    path_.back() = stand_in ? decode_json_string(stand_ins_.text(), *stand_in) : std::move(key);
    container.next_member.reset();
    if (!wanted_(path_, false)) {
      return true;
    }
    Json::object_t& members = container.value->get_ref<Json::object_t&>();
    const auto [known, added] = container.wanted_keys.try_emplace(path_.back(), members.size());
    if (added) {
      members.emplace_back(path_.back(), nullptr);
    } else {
      document_.repeated_keys.insert(pointer_to_current());
    }
    container.next_member = known->second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    error_ = error.what();
    return false;
  }

  const std::optional<std::string>& error() const { return error_; }

 private:
  std::optional<JsonStringLiteral> stand_in_just_read() const { return stand_ins_.just_read(); }

  // Where the next value goes, or nothing when it is not wanted.
  Json* place_for_next() {
    if (passed_over_depth_ > 0) {
      return nullptr;
    }
    if (open_.empty()) {
      return &document_.value;
    }
    Json& container = *open_.back().value;
    if (container.is_array()) {
      path_.back() = "*";
      if (!wanted_(path_, true)) {
        return nullptr;
      }
      container.push_back(nullptr);
      return &container.back();
    }
    const std::optional<std::size_t> member = open_.back().next_member;
    if (!member) {
      return nullptr;
    }
    return &(container.get_ref<Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(*member))
                ->second;
  }

  bool put(Json value) {
    if (Json* place = place_for_next()) {
      *place = std::move(value);
      tell_finished(*place);
    }
    return true;
  }

  bool open(Json empty) {
    Json* place = place_for_next();
    if (place == nullptr) {
      ++passed_over_depth_;
      return true;
    }
    *place = std::move(empty);
    open_.push_back({.value = place});
    path_.emplace_back();
    return true;
  }

  bool close() {
    if (passed_over_depth_ > 0) {
      --passed_over_depth_;
      return true;
    }
    Json& value = *open_.back().value;
    open_.pop_back();
    path_.pop_back();
    tell_finished(value);
    return true;
  }

  // path_ names the value's place: its last segment is the value's own key while it is read.
  void tell_finished(Json& value) {
    if (finished_) {
      finished_(document_, path_, value);
      if (value.is_discarded()) {
        forget_if_last_member(value);
      }
    }
  }

  // A member the callback dropped as it came in is forgotten, key and all, so that a map of
  // many members dropped one by one costs nothing beside its text: a later member under the
  // same key then counts as the first. One that replaced an earlier member stays, as a marker.
  void forget_if_last_member(const Json& value) {
    if (open_.empty() || !open_.back().value->is_object()) {
      return;
    }
    OpenContainer& container = open_.back();
    Json::object_t& members = container.value->get_ref<Json::object_t&>();
    if (members.empty() || &members.back().second != &value) {
      return;
    }
    container.wanted_keys.erase(members.back().first);
    members.pop_back();
    container.next_member.reset();
  }

  std::string pointer_to_current() const {
    std::string pointer;
    for (const std::string& segment : path_) {
      pointer += '/';
      pointer += json_pointer_segment(segment);
    }
    return pointer;
  }

  const JsonInterest& wanted_;
  const JsonFinished& finished_;
  JsonDocument& document_;
  const JsonStandInText& stand_ins_;
  std::vector<OpenContainer> open_;
  std::vector<std::string> path_;  // one segment per open wanted container
  std::size_t passed_over_depth_ = 0;
  std::optional<std::string> error_;
};

// Takes the parser's events for nothing but its message.
class ParseErrorMessage : public nlohmann::detail::json_sax_acceptor<Json> {
 public:
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    message_ = error.what();
    return false;
  }
  const std::string& message() const { return message_; }

 private:
  std::string message_ = "the JSON parser stopped";
};

Error parse_error_of(std::string_view text) {
  ParseErrorMessage error;
  Json::sax_parse(text, &error);
  return Error(error.message());
}

}  // namespace

bool every_value(JsonPath, bool) {
  return true;
}

std::string json_pointer_segment(const std::string& key) {
  std::string escaped;
  for (const char c : key) {
    if (c == '~') {
      escaped += "~0";
    } else if (c == '/') {
      escaped += "~1";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

Result<JsonDocument> parse_json_document(std::string_view text, const JsonInterest& wanted,
                                         const JsonFinished& finished) {
  JsonDocument document;
  std::vector<JsonStringLiteral> long_strings = find_long_json_strings(text);
  const bool any_stand_ins = !long_strings.empty();
  JsonStandInText stand_ins(text, std::move(long_strings));
  WantedValueBuilder builder(wanted, finished, document, stand_ins);
  if (!Json::sax_parse(stand_ins.begin(), stand_ins.end(), &builder)) {
    // The parser's message names places in the text as it read it: with stand-ins, not the
    // text as sent.
    return any_stand_ins ? parse_error_of(text)
                         : Error(builder.error().value_or("the JSON parser stopped"));
  }
  return document;
}

}  // namespace parvane::update
