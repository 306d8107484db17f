#include "platform/gtk/webview/download_consent.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/glib_ref.hpp"

namespace parvane::platform::gtk {
namespace {

const char* download_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder != nullptr ? folder : g_get_home_dir();
}

GtkWindow* window_of(WebKitDownload* download) {
  WebKitWebView* web_view = webkit_download_get_web_view(download);
  if (web_view == nullptr) {
    return nullptr;
  }
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(web_view));
  return gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_filename, gpointer) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      kSaveDownloadTitle, window_of(download), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
      GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, download_folder());
  // The page chose the name: only its last part may suggest anything.
  const auto name = GRef<gchar, g_free>::adopt(
      g_path_get_basename(suggested_filename != nullptr ? suggested_filename : "download"));
  gtk_file_chooser_set_current_name(chooser, name.get());
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    const auto uri = GRef<gchar, g_free>::adopt(gtk_file_chooser_get_uri(chooser));
    // The dialog has asked before replacing a file.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
  } else {
    webkit_download_cancel(download);
  }
  gtk_widget_destroy(dialog);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void ask_before_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace parvane::platform::gtk
