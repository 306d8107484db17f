/*
 * Matches addresses against the form in which an engine serves custom schemes. With localhost
 * hosts, both public functions parse the whole URL and share one lookup, so an address is the
 * application's own exactly when it names a listed scheme. Otherwise they differ: the origin check
 * compares scheme and host, while the scheme lookup reads the scheme alone.
 */
#include "framework/app_origin.hpp"

#include <algorithm>

namespace parvane::framework {
namespace {

bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

bool is_one_of(std::string_view scheme, const std::vector<std::string>& schemes) {
  return std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

// "<s>" of a host "<s>.localhost"; empty for any other host.
std::string_view localhost_subdomain(std::string_view host) {
  constexpr std::string_view kSuffix = ".localhost";
  // "ipc.localhost" has 13 characters, less the suffix's 10 leaves "ipc"; a bare ".localhost" has
  // nothing before the suffix and counts as no subdomain.
  if (host.size() <= kSuffix.size() || !host.ends_with(kSuffix)) {
    return {};
  }
  return host.substr(0, host.size() - kSuffix.size());
}

std::optional<std::string> custom_scheme_of(const UrlParts& url, const CustomSchemeForm& form) {
  if (form.as_localhost_hosts) {
    const std::string_view scheme = localhost_subdomain(url.host);
    if (is_web_scheme(url.scheme) && is_one_of(scheme, form.schemes)) {
      // Copied, because the view points into `url.host`, which belongs to a local of the caller
      // and is gone when the caller returns.
      return std::string(scheme);
    }
    return std::nullopt;
  }
  if (is_one_of(url.scheme, form.schemes)) {
    return url.scheme;
  }
  return std::nullopt;
}

}  // namespace

bool is_app_origin(std::string_view page_url, const CustomSchemeForm& form) {
  const Result<UrlParts> url = parse_url(page_url);
  if (!url) {
    return false;
  }
  if (form.as_localhost_hosts) {
    return custom_scheme_of(*url, form).has_value();
  }
  return url->scheme == form.origin_scheme && url->host == "localhost";
}

std::optional<std::string> addressed_custom_scheme(std::string_view url,
                                                   const CustomSchemeForm& form) {
  if (!form.as_localhost_hosts) {
    // The scheme alone names it, whatever follows ("ipc:///x" too).
    std::optional<std::string> scheme = url_scheme_of(url);
    return scheme && is_one_of(*scheme, form.schemes) ? scheme : std::nullopt;
  }
  const Result<UrlParts> parts = parse_url(url);
  if (!parts) {
    return std::nullopt;
  }
  return custom_scheme_of(*parts, form);
}

}  // namespace parvane::framework
