/*
 * Sorts a page address into local or remote through framework::is_app_origin; whatever that test
 * does not accept counts as remote.
 */
#include "appdef/classify_origin.hpp"

namespace parvane::appdef {

framework::CustomSchemeForm custom_scheme_form(const PlatformDescriptor& platform) {
  // Both schemes are listed as custom, but only kAppOriginScheme is given as the origin's.
  return {.origin_scheme = std::string(kAppOriginScheme),
          .schemes = {std::string(kAppOriginScheme), std::string(kCommandScheme)},
          .as_localhost_hosts = platform.custom_schemes_as_localhost_hosts};
}

OriginKind classify_origin(std::string_view page_url, const PlatformDescriptor& platform) {
  return framework::is_app_origin(page_url, custom_scheme_form(platform)) ? OriginKind::local
                                                                          : OriginKind::remote;
}

}  // namespace parvane::appdef
