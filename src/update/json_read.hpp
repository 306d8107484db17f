#pragma once

// Reading typed values out of JSON that came from outside, with messages that name what was
// found and what was expected ("invalid type: integer `5`, expected a string").

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace parvane::update {

Error invalid_type(const nlohmann::ordered_json& value, std::string_view expected);

Result<std::string> read_string(const nlohmann::ordered_json& value);
// As read_string, moving the text out of the value instead of copying it.
Result<std::string> take_string(nlohmann::ordered_json& value);
Result<std::vector<std::string>> read_strings(const nlohmann::ordered_json& value);
Result<bool> read_bool(const nlohmann::ordered_json& value);

}  // namespace parvane::update
