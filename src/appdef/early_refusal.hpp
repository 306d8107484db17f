#pragma once

// The early refusals (framework/early_refusal.hpp) that follow from the application's
// permission set: what a web process may refuse a foreign page itself.

#include <string_view>

#include "appdef/permission_set.hpp"
#include "appdef/platform_descriptor.hpp"
#include "framework/early_refusal.hpp"

namespace parvane::appdef {

// The rules for `set` on `platform`. `exempt_key` names the command that needs no grant (the
// fetch of queued channel data): it stays open to every page.
framework::EarlyRefusalRules early_refusal_rules(const PermissionSet& set,
                                                 const PlatformDescriptor& platform,
                                                 std::string_view exempt_key);

}  // namespace parvane::appdef
