#pragma once

#include <string_view>

#include "appdef/permission_set.hpp"
#include "appdef/platform_descriptor.hpp"
#include "framework/app_origin.hpp"

namespace parvane::appdef {

// The shell's custom schemes (the application origin's and the command endpoint's) as pages see
// them on `platform`.
framework::CustomSchemeForm custom_scheme_form(const PlatformDescriptor& platform);

// Whether a page URL (a request's Origin, or a web view's current address) is the shell's own
// application origin (local) or anything else (remote): the local server's pages, any web
// address, and every text that is not a URL.
OriginKind classify_origin(std::string_view page_url, const PlatformDescriptor& platform);

}  // namespace parvane::appdef
