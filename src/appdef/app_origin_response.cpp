/*
 * Turns an asset lookup into an HTTP answer: 200 with the asset's bytes and type, or 500 with the
 * lookup's error as plain text. As the lookup falls back to "/index.html", an unknown path
 * normally gets that page with 200, and the 500 needs a table without it.
 */
#include "appdef/app_origin_response.hpp"

#include "appdef/get_embedded_asset.hpp"

namespace parvane::appdef {

HttpResponse answer_app_origin_request(const AssetTable& table, const PlatformDescriptor& platform,
                                       std::string_view request_url) {
  Result<ResolvedAsset> asset = get_embedded_asset(table, request_url);
  if (!asset) {
    return HttpResponse{.status = 500,
                        .headers = {{"Content-Type", "text/plain"},
                                    {"Access-Control-Allow-Origin", platform.app_origin()}},
                        .body = asset.error().message()};
  }
  return HttpResponse{.status = 200,
                      .headers = {{"Content-Type", asset->content_type},
                                  {"Access-Control-Allow-Origin", platform.app_origin()}},
                      .body = std::move(asset->bytes)};
}

}  // namespace parvane::appdef
