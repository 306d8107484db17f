#pragma once

// A shell fixes GDK_SCALE for the web processes it starts (see webview/scale_guard.hpp); every
// other program it starts inherits that value too. A GTK program of ours that finds the mark
// drops the inherited value before GTK reads it, so that it follows the desktop's scale like
// any other program: the dialog helper, and a shell started by a restart.

#include <glib.h>

namespace parvane::framework::gtk {

inline constexpr const char* kScaleFixedByShell = "PARVANE_GDK_SCALE_FIXED";

// Before gtk_init; like every change of the environment, at a moment when no other thread
// reads it.
inline void forget_scale_fixed_by_shell() {
  if (g_getenv(kScaleFixedByShell) != nullptr) {
    g_unsetenv("GDK_SCALE");
    g_unsetenv(kScaleFixedByShell);
  }
}

}  // namespace parvane::framework::gtk
