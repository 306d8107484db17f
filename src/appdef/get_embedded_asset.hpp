#pragma once

#include <string>
#include <string_view>

#include "appdef/embedded_asset_table.hpp"
#include "platform/result.hpp"

namespace parvane::appdef {

struct ResolvedAsset {
  std::string bytes;
  std::string content_type;
  std::string key;  // the table key that answered
};

// The lookup key for a request on the application origin: the URL's path without query,
// fragment and one trailing "/", percent-decoded, "/index.html" when empty.
std::string asset_key_for_request(std::string_view request_url);

// Finds the asset for a request URL (or a bare path): the key, then the key + ".html", then the
// key + "/index.html", then "/index.html", so that every route of a single-page application gets
// its start page. "asset not found: <path>" only for a table without "/index.html".
Result<ResolvedAsset> get_embedded_asset(const AssetTable& table, std::string_view request_url);

// The content type for `key`, from its extension; unknown kinds are served as bytes.
std::string_view content_type_for_key(std::string_view key);

}  // namespace parvane::appdef
