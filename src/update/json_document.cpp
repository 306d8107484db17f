#include "update/json_document.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
// token buffer rather than copied; a value that is not wanted is never built, and the inside
// of a container that is not wanted is only counted, so that nesting costs nothing there.
class WantedValueBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  WantedValueBuilder(const JsonInterest& wanted, const JsonFinished& finished,
                     JsonDocument& document)
      : wanted_(wanted), finished_(finished), document_(document) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(number_integer_t value) { return put(value); }
  bool number_unsigned(number_unsigned_t value) { return put(value); }
  bool number_float(number_float_t value, const string_t&) { return put(value); }
  bool string(string_t& value) { return put(std::move(value)); }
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
    path_.back() = std::move(key);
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
    }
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
  std::vector<OpenContainer> open_;
  std::vector<std::string> path_;  // one segment per open wanted container
  std::size_t passed_over_depth_ = 0;
  std::optional<std::string> error_;
};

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
  WantedValueBuilder builder(wanted, finished, document);
  if (!Json::sax_parse(text, &builder)) {
    return Error(builder.error().value_or("the JSON parser stopped"));
  }
  return document;
}

}  // namespace parvane::update
