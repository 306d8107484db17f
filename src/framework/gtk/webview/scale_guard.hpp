#pragma once

namespace parvane::framework::gtk {

// Keeps a window scale below 1, announced by the desktop's settings daemon while the shell runs,
// from reaching GDK: GDK takes the XSETTINGS value as it comes, and a factor of 0 or less ends
// the process in cairo. Such a setting is ignored and the windows keep their scale. X11 only
// (other displays say nothing this way); once per process, any number of calls.
void ignore_unusable_scale_settings();

}  // namespace parvane::framework::gtk
