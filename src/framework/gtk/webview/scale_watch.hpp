#pragma once

#include <gtk/gtk.h>

#include "framework/gtk/web_view_module.hpp"

namespace parvane::framework::gtk {

// Tells `host` (scale_changed) whenever the scale factor of `window` changes: it moved to a
// monitor of another scale, or the display's setting changed. The size told is `content`'s, in
// physical pixels at the new factor. Lives as long as the window; `host` must outlive its
// destruction.
void watch_scale_factor(GtkWidget* window, GtkWidget* content, WindowHost& host);

}  // namespace parvane::framework::gtk
