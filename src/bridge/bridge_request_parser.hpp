#pragma once

// Reads a POST to the command endpoint, in two steps, so that a call is judged before its body
// is read. Every check has its own text, which goes back to the page as the body of a 500
// answer; the first failing check wins, in this order: command, content type, invoke-key header,
// Origin, callback-id header, error-id header, then (for a call let through) the body. The key
// is compared once the headers are read: a request that is not the shell's own scripts' costs
// nothing but its headers. A body over kMaxMessageBytes is refused with status 413 and a text
// that names the limit.

#include <variant>

#include "bridge/invoke_key.hpp"
#include "bridge/parsed_call.hpp"

namespace parvane::bridge {

// The address and headers: a ParsedCall with everything but its payload.
CallReading read_bridge_request_head(const BridgeRequest& request, const InvokeKey& key);

// The body, as the request's content type says. Takes it out of `request` instead of copying it.
std::variant<Reply, RefusedCall> read_bridge_request_payload(BridgeRequest& request);

}  // namespace parvane::bridge
