#pragma once

// Reads a message posted to the message channel: one JSON object with `cmd`, `callback`,
// `error`, `payload`, the invoke-key member and an optional `options` object (`headers`, an
// object of texts; `customProtocolIpcBlocked`, a boolean).

#include <string_view>

#include "bridge/parsed_call.hpp"
#include "platform/result.hpp"

namespace parvane::bridge {

Result<ParsedCall> parse_bridge_message(std::string_view text);

}  // namespace parvane::bridge
