#pragma once

#include <webkit2/webkit2.h>

namespace parvane::platform::gtk {

// The title of the dialog that asks where a download goes.
inline constexpr const char* kSaveDownloadTitle = "Save download";

// Left alone, WebKit writes whatever a page offers for download into the user's folders without
// a word. Here each download waits for a save dialog that starts in the user's download folder;
// one the user cancels is cancelled, and nothing is written.
void ask_before_downloads(WebKitWebContext* context);

}  // namespace parvane::platform::gtk
