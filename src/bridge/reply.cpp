#include "bridge/reply.hpp"

#include <algorithm>

#include "bridge/message_limits.hpp"

namespace parvane::bridge {

// Room for the reader's own words around the excerpt of the input it quotes.
constexpr std::size_t kMaxParseErrorText = 160 + kMaxQuotedInput;

namespace {

Result<Json> parse_with(std::string_view text, const Json::parser_callback_t& keep) {
  if (!json_depth_within(text, kMaxJsonDepth)) {
    return Error("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  try {
    return Json::parse(text, keep);
  } catch (const Json::exception& error) {
    return Error(excerpt(error.what(), kMaxParseErrorText));
  }
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  return parse_with(text, nullptr);
}

Result<Json> parse_json_without(std::string_view text,
                                std::initializer_list<std::string_view> passed_over) {
  // A member whose key the callback turns down is parsed without a value being made for it or
  // for anything inside it.
  return parse_with(text, [passed_over](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth != 1 || event != Json::parse_event_t::key || !parsed.is_string()) {
      return true;
    }
    const std::string& name = parsed.get_ref<const std::string&>();
    return std::find(passed_over.begin(), passed_over.end(), name) == passed_over.end();
  });
}

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace parvane::bridge
