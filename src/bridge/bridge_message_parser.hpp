#pragma once

// Reads a message posted to the message channel, in two steps, so that a call is judged before
// anything it carries is parsed.
//
// Its head is a fixed prefix, which is all the permission check needs:
//   {"<invoke-key member>":"<key>","cmd":"<command>","callback":<id>,"error":<id>,
// A text over kMaxMessageBytes is refused before the key is looked at, and one without the right
// key is dropped before the command is. The rest of the message, `payload` (or, for raw bytes,
// the raw-payload member with their Base64) and an optional `options` object (`headers`, an
// object of texts; `customProtocolIpcBlocked`, a boolean), is read only for a call that the
// shell lets through.

#include <string_view>

#include "bridge/invoke_key.hpp"
#include "bridge/parsed_call.hpp"

namespace parvane::bridge {

// The longest command name a message may carry, as it stands in the text: no command's name
// comes near it.
inline constexpr std::size_t kMaxMessageCommandBytes = 1024;

// The head: a ParsedCall with its command, key, callback and error ids, and nothing else.
CallReading read_bridge_message_head(std::string_view text, const InvokeKey& key);

// The payload and options of the message whose head was read into `call`; its command and ids
// stay as the head gave them. Without `payload_wanted`, the payload is passed over unbuilt.
Result<void> read_bridge_message_body(std::string_view text, ParsedCall& call,
                                      bool payload_wanted = true);

}  // namespace parvane::bridge
