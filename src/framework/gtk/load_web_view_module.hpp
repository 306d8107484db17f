#pragma once

#include "framework/gtk/web_view_module.hpp"
#include "platform/result.hpp"

namespace parvane::framework::gtk {

// Loads the web view module from beside the running executable (every installation keeps it
// there) and returns its instance. A missing or unusable module is an error "cannot load the web
// view module: <why>". The module stays loaded for the rest of the process. Main thread only.
Result<WebViewModule*> load_web_view_module();

}  // namespace parvane::framework::gtk
