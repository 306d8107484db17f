#pragma once

// Reads a POST to the command endpoint. Every check has its own text, which goes back to the
// page as the body of a 500 answer; the first failing check wins, in this order: command,
// content type, invoke-key header, Origin, callback-id header, error-id header, body.

#include "bridge/parsed_call.hpp"
#include "platform/result.hpp"

namespace parvane::bridge {

// Takes the body out of `request` instead of copying it.
Result<ParsedCall> parse_bridge_request(BridgeRequest& request);

}  // namespace parvane::bridge
