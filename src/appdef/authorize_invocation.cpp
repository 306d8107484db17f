/*
 * Settles a bridge call in two stages: first whether its key needs a grant and has one, then which
 * plug-in and command the key names. The grants found in the first stage travel with the result.
 */
#include "appdef/authorize_invocation.hpp"

#include <optional>

namespace parvane::appdef {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

Result<AuthorizedCall> authorize_invocation(const PermissionSet& set, std::string_view key,
                                            const CallOrigin& origin, std::string_view exempt_key) {
  const bool plugin_command = key.starts_with(kPluginPrefix);
  const bool check_required =
      plugin_command || set.app_defined_permissions || origin.kind == OriginKind::remote;

  std::optional<std::vector<CommandGrant>> grants;
  if (check_required) {
    grants = resolve_access(set, key, origin);
    // The exempt key is looked up too, so it keeps any grants it has; without one it passes with
    // an empty list.
    if (!grants && key != exempt_key) {
      return Error("Command " + std::string(key) + " not allowed by ACL");
    }
  }
  if (!plugin_command) {
    return Error("Command " + std::string(key) + " not found");
  }
  const std::string_view name = key.substr(kPluginPrefix.size());
  // Only the first bar splits: "plugin:a|b|c" gives plug-in "a" and command "b|c".
  const std::size_t bar = name.find('|');
  // A key without "|" names no command of any plug-in; the dispatcher reports it as not found.
  return AuthorizedCall{
      .plugin = std::string(name.substr(0, bar)),
      .command = bar == std::string_view::npos ? std::string() : std::string(name.substr(bar + 1)),
      .grants = grants.value_or(std::vector<CommandGrant>{}),
  };
}

}  // namespace parvane::appdef
