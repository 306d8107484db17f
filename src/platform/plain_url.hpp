#pragma once

// Recognises, without a URL library, the plain absolute http(s) URLs that the shell's own
// settings hold ("https://host[:port][/path][?query][#fragment]"), so that checking them at
// start-up does not load libcurl. The grammar is deliberately narrower than libcurl's: every URL
// it accepts, libcurl accepts with the same scheme; anything else is left to libcurl.

#include <optional>
#include <string>
#include <string_view>

namespace parvane {

// "http" or "https" (lower case) when `url` has the plain form; nothing when it does not, which
// says nothing about whether it is a valid URL.
std::optional<std::string> plain_http_url_scheme(std::string_view url);

}  // namespace parvane
