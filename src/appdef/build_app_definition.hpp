#pragma once

#include "appdef/app_definition.hpp"

namespace parvane::appdef {

// The compiled-in application definition. Built once at start-up, with an 8 MiB stack.
AppDefinition build_app_definition();

}  // namespace parvane::appdef
