#pragma once

// Reads a message posted to the message channel: one JSON object whose first member is the
// invoke-key member, then `cmd`, `callback`, `error`, `payload` (or, for raw bytes, the
// raw-payload member with their Base64) and an optional `options` object (`headers`, an object
// of texts; `customProtocolIpcBlocked`, a boolean). The key must come first so that it is
// checked before anything is parsed; a text over kMaxMessageBytes is refused before that.

#include <string_view>

#include "bridge/invoke_key.hpp"
#include "bridge/parsed_call.hpp"

namespace parvane::bridge {

CallReading read_bridge_message(std::string_view text, const InvokeKey& key);

}  // namespace parvane::bridge
