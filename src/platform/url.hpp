#pragma once

#include <string>

#include "platform/result.hpp"

namespace parvane {

// The scheme of an absolute URL, lower case; the URL parser's message when `url` is not one.
Result<std::string> url_scheme(const std::string& url);

// "scheme://host:port" of an absolute URL, lower case, the port always given: two URLs with the
// same origin reach the same server.
Result<std::string> url_origin(const std::string& url);

}  // namespace parvane
