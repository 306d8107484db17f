/*
 * Turns a request on the application origin into a table key and answers it from the embedded
 * assets. The request address is reduced to its path, stripped of one trailing slash and decoded;
 * the lookup then tries a few spellings of that key in order, and the spelling that matched, not
 * the one requested, decides the content type. The result owns copies of its bytes and strings.
 */
#include "appdef/get_embedded_asset.hpp"

#include <array>
#include <utility>

#include "appdef/percent_decoding.hpp"
#include "framework/url_parts.hpp"
#include "platform/text.hpp"

namespace parvane::appdef {
namespace {

std::string request_path(std::string_view request_url) {
  if (Result<framework::UrlParts> url = framework::parse_url(request_url)) {
    return url->path;
  }
  // Text that does not parse as a URL is taken as a bare path: "/a.js?v=1" becomes "/a.js".
  return std::string(request_url.substr(0, request_url.find_first_of("?#")));
}

}  // namespace

std::string asset_key_for_request(std::string_view request_url) {
  std::string path = request_path(request_url);
  // Stripped before decoding, so an encoded slash at the end survives: "/docs/" gives "/docs", but
  // "/docs%2F" gives "/docs/".
  if (path.ends_with('/')) {
    path.pop_back();
  }
  path = percent_decode_lossy(path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.starts_with('/')) {
    path.erase(0, 1);
  }
  return "/" + path;
}

std::string_view content_type_for_key(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff2", "font/woff2"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain"},
  }};
  for (const auto& [extension, type] : kTypes) {
    // The comparison is case-sensitive: "/logo.PNG" falls through to the byte type.
    if (key.ends_with(extension)) {
      return type;
    }
  }
  return "application/octet-stream";
}

Result<ResolvedAsset> get_embedded_asset(const AssetTable& table, std::string_view request_url) {
  const std::string key = asset_key_for_request(request_url);
  for (const std::string& candidate :
       {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    const std::string_view* bytes = table.find(candidate);
    if (bytes == nullptr) {
      continue;
    }
    // The type follows the candidate, so "/about" answered by "/about.html" is served as
    // text/html.
    ResolvedAsset asset{.bytes = std::string(*bytes),
                        .content_type = std::string(content_type_for_key(candidate)),
                        .key = candidate};
    // Pages are text; the lossy read keeps a broken byte from reaching the engine as such.
    if (candidate.ends_with(".html")) {
      asset.bytes = text::utf8_lossy(asset.bytes);
    }
    return asset;
  }
  return Error("asset not found: " + key.substr(1));
}

}  // namespace parvane::appdef
