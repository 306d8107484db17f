#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace parvane::framework::gtk {

// Serves `schemes` ("<scheme>://localhost/...") on `context` for every web view: each request
// goes, as a plain value, to the host of the shell window that shows the requesting web view.
// The schemes are CORS-enabled, so that pages of other origins (the local server's) can reach
// them and read answers that allow it, and not local, which would keep http pages out.
void register_schemes(WebKitWebContext* context, const std::vector<std::string>& schemes);

}  // namespace parvane::framework::gtk
