#pragma once

#include <webkit2/webkit2.h>

#include "framework/gtk/web_view_module.hpp"

namespace parvane::framework::gtk {

// The title of the dialog that asks where a download goes.
inline constexpr const char* kSaveDownloadTitle = "Save download";

// Left alone, WebKit writes whatever a page offers for download into the user's folders without
// a word. Here each download is put to the host of its web view (answer_downloads_through): one
// it cancels is cancelled, the others wait for a save dialog that starts in the user's download
// folder; one the user cancels is cancelled, and nothing is written.
void ask_before_downloads(WebKitWebContext* context);

// Puts the downloads of `web_view` to `host` from now on; null: asks the user about every one.
void answer_downloads_through(WebKitWebView* web_view, WindowHost* host);

// For a window that is asked to close: ends the save dialogs of `closing`'s downloads as if each
// had been cancelled, and cancels its later downloads unasked. A save dialog is modal, and while
// it is up GTK drops every close request, the system's polite requests to end included.
void end_save_dialogs(WebKitWebView* closing);

}  // namespace parvane::framework::gtk
