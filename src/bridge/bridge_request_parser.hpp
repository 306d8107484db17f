#pragma once

// Reads a POST to the command endpoint. Every check has its own text, which goes back to the
// page as the body of a 500 answer; the first failing check wins, in this order: command,
// content type, invoke-key header, Origin, callback-id header, error-id header, body. The key
// itself is compared once the headers are read and before the body is: a request that is not
// the shell's own scripts' costs nothing but its headers. A body over kMaxMessageBytes is
// refused with status 413 and a text that names the limit.

#include "bridge/invoke_key.hpp"
#include "bridge/parsed_call.hpp"

namespace parvane::bridge {

// Takes the body out of `request` instead of copying it.
CallReading read_bridge_request(BridgeRequest& request, const InvokeKey& key);

}  // namespace parvane::bridge
