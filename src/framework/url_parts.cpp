#include "framework/url_parts.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace parvane::framework {
namespace {

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

Error invalid(std::string_view url, std::string_view reason) {
  return Error(std::string(url) + " is not a valid URL: " + std::string(reason));
}

}  // namespace

std::optional<std::string> url_scheme_of(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_alpha(url[0]) ||
      !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char)) {
    return std::nullopt;
  }
  return lower(url.substr(0, colon));
}

Result<UrlParts> parse_url(std::string_view url) {
  // Spaces and control characters never survive a browser's serialisation of a URL.
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
    return invalid(url, "contains a space or a control character");
  }
  std::optional<std::string> scheme = url_scheme_of(url);
  if (!scheme) {
    return invalid(url, "no scheme");
  }
  UrlParts parts;
  std::string_view rest = url.substr(scheme->size() + 1);
  parts.scheme = std::move(*scheme);
  rest = rest.substr(0, rest.find_first_of("?#"));

  if (!rest.starts_with("//")) {
    parts.path = std::string(rest);
    return parts;
  }
  rest.remove_prefix(2);
  const std::size_t authority_end = rest.find('/');
  std::string_view authority = rest.substr(0, authority_end);
  parts.path =
      authority_end == std::string_view::npos ? "" : std::string(rest.substr(authority_end));

  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      return invalid(url, "unclosed IPv6 address");
    }
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        return invalid(url, "unexpected text after the host");
      }
      port = after.substr(1);
    }
  } else if (const std::size_t port_colon = authority.find(':');
             port_colon != std::string_view::npos) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  if (!std::all_of(port.begin(), port.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
    return invalid(url, "invalid port");
  }
  if (host.empty() && parts.scheme != "file") {
    return invalid(url, "empty host");
  }
  parts.host = lower(host);
  parts.port = std::string(port);
  return parts;
}

}  // namespace parvane::framework
