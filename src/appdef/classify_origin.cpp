#include "appdef/classify_origin.hpp"

#include <array>

#include "appdef/url_parts.hpp"

namespace parvane::appdef {
namespace {

// Where custom schemes are reached as http://<s>.localhost, the application origin is that host
// over http or https, and so is any other registered custom scheme's host.
bool is_local_as_localhost_host(const UrlParts& url) {
  if (url.scheme != "http" && url.scheme != "https") {
    return false;
  }
  constexpr std::array<std::string_view, 2> kRegisteredSchemes{kAppOriginScheme, kCommandScheme};
  for (std::string_view scheme : kRegisteredSchemes) {
    if (url.host == std::string(scheme) + ".localhost") {
      return true;
    }
  }
  return false;
}

// Where the engine registers the scheme itself, only that scheme on its own host is the
// application origin: an http page on "localhost" (a development server, say) is not.
bool is_local_as_own_scheme(const UrlParts& url) {
  return url.scheme == kAppOriginScheme && url.host == "localhost";
}

}  // namespace

OriginKind classify_origin(std::string_view page_url, const PlatformDescriptor& platform) {
  const Result<UrlParts> url = parse_url(page_url);
  if (!url) {
    return OriginKind::remote;
  }
  const bool local = platform.custom_schemes_as_localhost_hosts ? is_local_as_localhost_host(*url)
                                                                : is_local_as_own_scheme(*url);
  return local ? OriginKind::local : OriginKind::remote;
}

}  // namespace parvane::appdef
