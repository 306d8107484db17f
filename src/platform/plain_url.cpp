/*
 * Decides by scanning characters whether a string is an http or https URL of a narrow form, and
 * gives back its scheme in lower case. The text is cut at "://", then at the first '/', '?' or
 * '#', then at the first ':', and each piece goes to its own check; one failed check rejects the
 * whole URL.
 */
#include "platform/plain_url.hpp"

#include <algorithm>

namespace parvane {
namespace {

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Labels of letters, digits and hyphens joined by single dots.
bool is_plain_host(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.') {
    return false;
  }
  // Holds the character before `c`, so "a..b" fails at its second dot while "a.b" passes.
  char previous = '.';
  for (const char c : host) {
    if (c == '.' ? previous == '.' : !(is_alnum(c) || c == '-')) {
      return false;
    }
    previous = c;
  }
  return true;
}

// 1 to 65535, without leading zeros.
bool is_plain_port(std::string_view port) {
  if (port.empty() || port.size() > 5 || port.front() == '0' ||
      !std::all_of(port.begin(), port.end(), is_digit)) {
    return false;
  }
  // At most five digits get here, so stoul cannot throw: "65536" is converted, then refused.
  return std::stoul(std::string(port)) <= 65535;
}

// Unreserved and reserved characters of RFC 3986 and '%': no spaces, controls, quotes, braces,
// backslashes or bytes beyond ASCII.
bool is_plain_rest(std::string_view rest) {
  constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?#%";
  return std::all_of(rest.begin(), rest.end(), [&](char c) {
    return is_alnum(c) || kAllowed.find(c) != std::string_view::npos;
  });
}

std::string lower(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lowered;
}

}  // namespace

std::optional<std::string> plain_http_url_scheme(std::string_view url) {
  const std::size_t separator = url.find("://");
  if (separator == std::string_view::npos) {
    return std::nullopt;
  }
  std::string scheme = lower(url.substr(0, separator));
  if (scheme != "http" && scheme != "https") {
    return std::nullopt;
  }
  const std::string_view after = url.substr(separator + 3);
  // With no path, query or fragment the search gives npos, which min turns into the full length,
  // leaving an empty rest that passes.
  const std::size_t authority_end = std::min(after.find_first_of("/?#"), after.size());
  const std::string_view authority = after.substr(0, authority_end);
  const std::size_t colon = authority.find(':');
  // Without a colon the whole authority is the host. "host:" fails on its empty port.
  if (!is_plain_host(authority.substr(0, colon)) ||
      (colon != std::string_view::npos && !is_plain_port(authority.substr(colon + 1))) ||
      !is_plain_rest(after.substr(authority_end))) {
    return std::nullopt;
  }
  return scheme;
}

}  // namespace parvane
