#include "update/json_document.hpp"

#include <set>

namespace parvane::update {
namespace {

using Json = nlohmann::ordered_json;

// One open object or array while parsing.
struct Container {
  bool is_array = false;
  std::set<std::string> keys;
  std::string current_key;
};

std::string pointer_to(const std::vector<Container>& open, const std::string& key) {
  std::string pointer;
  for (std::size_t i = 0; i + 1 < open.size(); ++i) {
    pointer += '/';
    pointer += open[i].is_array ? std::string("*") : json_pointer_segment(open[i].current_key);
  }
  pointer += '/';
  pointer += json_pointer_segment(key);
  return pointer;
}

}  // namespace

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

Result<JsonDocument> parse_json_document(std::string_view text) {
  JsonDocument document;
  std::vector<Container> open;
  const Json::parser_callback_t note_repeats = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open.push_back({});
        break;
      case Json::parse_event_t::array_start:
        open.push_back({.is_array = true});
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        open.pop_back();
        break;
      case Json::parse_event_t::key: {
        const std::string& key = parsed.get_ref<const std::string&>();
        if (!open.back().keys.insert(key).second) {
          document.repeated_keys.push_back(pointer_to(open, key));
        }
        open.back().current_key = key;
        break;
      }
      case Json::parse_event_t::value:
        break;
    }
    return true;
  };
  try {
    document.value = Json::parse(text, note_repeats);
  } catch (const Json::exception& error) {
    return Error(error.what());
  }
  return document;
}

}  // namespace parvane::update
