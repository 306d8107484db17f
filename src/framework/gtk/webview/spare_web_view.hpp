#pragma once

#include <webkit2/webkit2.h>

#include "framework/gtk/glib_ref.hpp"

namespace parvane::framework::gtk {

// A web view with its own content manager, not yet in a window. A web view cannot change its
// content manager, so the two travel together; scripts can still be added to the manager.
struct SpareWebView {
  GObjectRef<WebKitWebView> web_view;  // holds the reference: no window owns it yet
  GObjectRef<WebKitUserContentManager> content_manager;
};

// A web view of `context` that has loaded nothing.
SpareWebView new_web_view(WebKitWebContext* context);

// A web view of `context` whose web process and network process are already starting: WebKit
// starts them only for a load, so it loads an empty page. Starting them takes about as long as
// a real server takes to boot, and the two can overlap.
SpareWebView prepare_spare_web_view(WebKitWebContext* context);

}  // namespace parvane::framework::gtk
