#pragma once

#include <gtk/gtk.h>

#include "framework/gtk/web_view_module.hpp"

namespace parvane::framework::gtk {

// Makes `web_view` tell `host` about files that are dragged over it from other programs
// (drag_entered, drag_over, drag_dropped, drag_left) instead of handing them to the page: WebKit
// would open a dropped file in place of the application. Drags of anything else (text, links,
// a page's own elements) still reach the page as before. Lives as long as the widget; `host`
// must outlive the widget's destruction.
void accept_file_drops(GtkWidget* web_view, WindowHost& host);

}  // namespace parvane::framework::gtk
