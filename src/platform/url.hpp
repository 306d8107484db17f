#pragma once

#include <string>

#include "platform/result.hpp"

namespace parvane {

// The scheme of an absolute URL, lower case; the URL parser's message when `url` is not one.
Result<std::string> url_scheme(const std::string& url);

}  // namespace parvane
