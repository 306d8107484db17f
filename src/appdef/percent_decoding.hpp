#pragma once

#include <string>
#include <string_view>

namespace parvane::appdef {

// Decodes every "%XX" (two hex digits) to its byte; a "%" without two hex digits stays as it is.
// The decoded bytes are then read as UTF-8, ill-formed sequences becoming U+FFFD, because paths
// and command names come from pages and may decode to anything.
std::string percent_decode_lossy(std::string_view encoded);

}  // namespace parvane::appdef
