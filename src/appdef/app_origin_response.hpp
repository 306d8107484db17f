#pragma once

#include <string_view>

#include "appdef/embedded_asset_table.hpp"
#include "appdef/http_response.hpp"
#include "appdef/platform_descriptor.hpp"

namespace parvane::appdef {

// The answer to any request on the application origin. Only the URL matters: every method gets
// the asset. Served assets carry no content-security policy, because the application configures
// none; the CORS header names the application origin itself, so no other origin (the local
// server's pages included) may read them.
HttpResponse answer_app_origin_request(const AssetTable& table, const PlatformDescriptor& platform,
                                       std::string_view request_url);

}  // namespace parvane::appdef
