#include "bridge/reply.hpp"

#include "bridge/message_limits.hpp"

namespace parvane::bridge {

// Room for the reader's own words around the excerpt of the input it quotes.
constexpr std::size_t kMaxParseErrorText = 160 + kMaxQuotedInput;

Result<Json> parse_json(std::string_view text) {
  if (!json_depth_within(text, kMaxJsonDepth)) {
    return Error("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    return Error(excerpt(error.what(), kMaxParseErrorText));
  }
}

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace parvane::bridge
