/*
 * Refuses a command early only for an http or https document outside the application origin, and
 * only when open_to_remote lacks it.
 */
#include "appdef/early_refusal.hpp"

#include <algorithm>

#include "appdef/classify_origin.hpp"

namespace parvane::appdef {

bool refused_before_sending(const framework::EarlyRefusalRules& rules,
                            std::string_view document_url, std::string_view command) {
  if (!document_url.starts_with("http://") && !document_url.starts_with("https://")) {
    return false;
  }
  const PlatformDescriptor& platform =
      rules.custom_schemes_as_localhost_hosts ? windows_platform() : linux_platform();
  if (classify_origin(document_url, platform) == OriginKind::local) {
    return false;
  }
  // The search needs open_to_remote sorted, as early_refusal_rules leaves it; otherwise an open
  // command could be refused.
  return !std::binary_search(rules.open_to_remote.begin(), rules.open_to_remote.end(), command);
}

}  // namespace parvane::appdef
