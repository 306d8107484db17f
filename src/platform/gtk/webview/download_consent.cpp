#include "platform/gtk/webview/download_consent.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "platform/gtk/glib_ref.hpp"

namespace parvane::platform::gtk {
namespace {

// Set on a web view whose window is on its way out: its downloads are cancelled unasked.
constexpr const char* kClosingKey = "parvane-closing";

// The save dialogs that are up, the innermost last: each runs a loop of its own inside the one
// of the dialog before it. Main thread only.
struct OpenDialog {
  GtkWidget* dialog;
  WebKitWebView* web_view;
};
std::vector<OpenDialog> g_open_dialogs;

const char* download_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder != nullptr ? folder : g_get_home_dir();
}

GtkWindow* window_of(WebKitWebView* web_view) {
  if (web_view == nullptr) {
    return nullptr;
  }
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(web_view));
  return gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
}

bool is_closing(WebKitWebView* web_view) {
  return web_view == nullptr || g_object_get_data(G_OBJECT(web_view), kClosingKey) != nullptr;
}

// Where the user wants the download, or nothing when the dialog was cancelled or ended.
GRef<gchar, g_free> ask_for_destination(WebKitWebView* web_view, const gchar* suggested_filename) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      kSaveDownloadTitle, window_of(web_view), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
      GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, download_folder());
  // The page chose the name: only its last part may suggest anything.
  const auto name = GRef<gchar, g_free>::adopt(
      g_path_get_basename(suggested_filename != nullptr ? suggested_filename : "download"));
  gtk_file_chooser_set_current_name(chooser, name.get());
  g_open_dialogs.push_back({dialog, web_view});
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  std::erase_if(g_open_dialogs, [dialog](const OpenDialog& open) { return open.dialog == dialog; });
  auto uri = GRef<gchar, g_free>::adopt(
      response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_uri(chooser) : nullptr);
  gtk_widget_destroy(dialog);
  return uri;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_filename, gpointer) {
  // Held: the window, and with it the web view, may go while the dialog is up.
  WebKitWebView* web_view = webkit_download_get_web_view(download);
  const auto kept = GObjectRef<WebKitWebView>::adopt(
      web_view != nullptr ? WEBKIT_WEB_VIEW(g_object_ref(web_view)) : nullptr);
  const auto uri = is_closing(web_view) ? GRef<gchar, g_free>()
                                        : ask_for_destination(web_view, suggested_filename);
  if (uri && !is_closing(web_view)) {
    // The dialog has asked before replacing a file.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
  } else {
    webkit_download_cancel(download);
  }
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void ask_before_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void end_save_dialogs(WebKitWebView* closing) {
  g_object_set_data(G_OBJECT(closing), kClosingKey, GINT_TO_POINTER(1));
  // Hidden, a dialog lets go of its modal grab at once, which would otherwise swallow the
  // window's close request; its loop then ends as if it had been cancelled.
  for (const OpenDialog& open : std::vector<OpenDialog>(g_open_dialogs)) {
    if (open.web_view == closing) {
      gtk_widget_hide(open.dialog);
    }
  }
}

}  // namespace parvane::platform::gtk
