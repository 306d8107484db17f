#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "framework/gtk/web_view_module.hpp"

namespace parvane::framework::gtk {

// Gives `window` the browser basics: its keys and Ctrl with the wheel over `web_view` go to
// `host` as plain values, and what it answers is done here (reload, zoom, which `host` hears of
// as zoom_changed, the inspector through `toggle_inspector`). Keys the host leaves alone reach
// the page. Lives as long as the window; `host` must outlive its destruction.
void offer_browser_basics(GtkWidget* window, WebKitWebView* web_view, WindowHost& host,
                          std::function<void()> toggle_inspector);

}  // namespace parvane::framework::gtk
