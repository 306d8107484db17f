#pragma once

// The decision on one bridge call, after its invoke key has been checked: refuse it, or name the
// plug-in command it goes to together with the grants that let it through.

#include <string>
#include <string_view>
#include <vector>

#include "appdef/permission_set.hpp"
#include "platform/result.hpp"

namespace parvane::appdef {

struct AuthorizedCall {
  std::string plugin;   // P of "plugin:P|C"
  std::string command;  // C
  std::vector<CommandGrant> grants;
};

// `exempt_key` names the one command that needs no grant: the fetch of queued channel data,
// which only delivers what the shell already decided to send. Refusals:
// "Command <key> not allowed by ACL" when a grant is needed and none serves the call, and
// "Command <name> not found" for an application command (the application defines none).
Result<AuthorizedCall> authorize_invocation(const PermissionSet& set, std::string_view key,
                                            const CallOrigin& origin, std::string_view exempt_key);

}  // namespace parvane::appdef
