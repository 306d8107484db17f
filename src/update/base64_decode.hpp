#pragma once

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::update {

// Standard base64 with padding, nothing else allowed (no line breaks or spaces).
Result<std::string> decode_base64(std::string_view text);

}  // namespace parvane::update
