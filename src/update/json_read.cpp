/*
 * Reads strings, string lists and booleans out of parsed JSON without converting between types: a
 * value of another type becomes an invalid_type error, worded by describe_value. Only take_string
 * alters the value it is given.
 */
#include "update/json_read.hpp"

namespace parvane::update {
namespace {

using Json = nlohmann::ordered_json;

// Numbers, booleans and strings are shown as JSON text, so 5.0 reads "floating point `5.0`".
// Arrays and objects are only named, which keeps the message short however large they are.
std::string describe_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::array:
      return "a sequence";
    case Json::value_t::object:
      return "a map";
    default:
      return "a value";
  }
}

}  // namespace

Error invalid_type(const Json& value, std::string_view expected) {
  return Error("invalid type: " + describe_value(value) + ", expected " + std::string(expected));
}

Result<std::string> read_string(const Json& value) {
  if (!value.is_string()) {
    return invalid_type(value, "a string");
  }
  return value.get<std::string>();
}

Result<std::string> take_string(Json& value) {
  if (!value.is_string()) {
    return invalid_type(value, "a string");
  }
  // The value stays a string, but its content is unspecified after the move, so the caller must
  // not rely on it again.
  return std::move(value.get_ref<std::string&>());
}

Result<std::vector<std::string>> read_strings(const Json& value) {
  if (!value.is_array()) {
    return invalid_type(value, "a sequence");
  }
  std::vector<std::string> strings;
  for (const Json& item : value) {
    Result<std::string> text = read_string(item);
    if (!text) {
      // One wrong item fails the whole list: ["a", 5] gives the error for 5. An empty array gives
      // an empty list.
      return text.error();
    }
    strings.push_back(std::move(text.value()));
  }
  return strings;
}

// The numbers 0 and 1 and the string "true" are refused.
Result<bool> read_bool(const Json& value) {
  if (!value.is_boolean()) {
    return invalid_type(value, "a boolean");
  }
  return value.get<bool>();
}

}  // namespace parvane::update
