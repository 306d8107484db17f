#pragma once

// The few parts of an absolute URL that the origin check and the asset scheme need. Pages hand
// us these texts (the Origin header, their own address), so the parser accepts only the plain
// form and never guesses.

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::framework {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case; empty when the URL has no authority ("about:blank")
  std::string port;    // digits, or empty
  std::string path;    // from the first "/" after the authority up to "?" or "#"; may be empty
};

// The scheme of `url`, lower case, as parse_url reads it, without looking at the rest: nothing
// when `url` does not start with one.
std::optional<std::string> url_scheme_of(std::string_view url);

// "<url> is not a valid URL: <reason>" when `url` is not an absolute URL.
Result<UrlParts> parse_url(std::string_view url);

}  // namespace parvane::framework
