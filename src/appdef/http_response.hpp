#pragma once

// Responses of the application origin are the framework's plain response values.

#include "framework/http_response.hpp"

namespace parvane::appdef {

using framework::header_name_equals;
using framework::HttpResponse;

}  // namespace parvane::appdef
