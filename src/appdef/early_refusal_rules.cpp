#include <algorithm>

#include "appdef/classify_origin.hpp"
#include "appdef/early_refusal.hpp"

namespace parvane::appdef {

// A remote page is refused every command that no grant for remote content names: denials and
// the grants' window, web view and address patterns only ever refuse more, so they are left to
// the shell.
framework::EarlyRefusalRules early_refusal_rules(const PermissionSet& set,
                                                 const PlatformDescriptor& platform,
                                                 std::string_view exempt_key) {
  framework::EarlyRefusalRules rules{
      .app_origin = custom_scheme_form(platform),
      .open_to_remote = {std::string(exempt_key)},
  };
  for (const auto& [key, grants] : set.allowed) {
    if (std::ranges::any_of(grants, [](const CommandGrant& grant) {
          return grant.context.kind == OriginKind::remote;
        })) {
      rules.open_to_remote.push_back(key);
    }
  }
  std::ranges::sort(rules.open_to_remote);
  return rules;
}

}  // namespace parvane::appdef
