#pragma once

// Responses of the application origin are the window shell's plain response values.

#include "platform/http_response.hpp"

namespace parvane::appdef {

using platform::header_name_equals;
using platform::HttpResponse;

}  // namespace parvane::appdef
