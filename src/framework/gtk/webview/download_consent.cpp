#include "framework/gtk/webview/download_consent.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "framework/gtk/glib_ref.hpp"

namespace parvane::framework::gtk {
namespace {

// Set on a web view whose window is on its way out: the dialogs answered after that save nothing.
constexpr const char* kClosingKey = "parvane-closing";
// The host that answers a web view's downloads.
constexpr const char* kDownloadHostKey = "parvane-download-host";

// A download waiting for its save dialog. The dialog is shown and answered on the application's
// own loop, never in a loop of its own inside the engine's signal: a dialog run there keeps the
// engine's dispatch that emitted the signal from going on, and a later download's question,
// queued behind it, was seen not to come until the first dialog closed.
struct PendingSave {
  GtkWidget* dialog;
  GObjectRef<WebKitDownload> download;
  GObjectRef<WebKitWebView> web_view;  // held: the window may go while the dialog is up
  bool decided = false;
};

// The save dialogs that are up, the latest last. Main thread only.
std::vector<PendingSave*> g_pending_saves;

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

void on_save_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingSave*>(data);
  if (pending->decided) {
    return;
  }
  pending->decided = true;
  const auto uri = GRef<gchar, g_free>::adopt(
      response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog))
                                      : nullptr);
  if (uri && !is_closing(pending->web_view.get())) {
    // The dialog has asked before replacing a file.
    webkit_download_set_allow_overwrite(pending->download.get(), TRUE);
    webkit_download_set_destination(pending->download.get(), uri.get());
  } else {
    webkit_download_cancel(pending->download.get());
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// However the dialog goes (answered, or taken down with its window), the download is never
// left waiting: one without an answer is cancelled.
void on_save_dialog_destroyed(GtkWidget*, gpointer data) {
  auto* pending = static_cast<PendingSave*>(data);
  std::erase(g_pending_saves, pending);
  if (!pending->decided) {
    webkit_download_cancel(pending->download.get());
  }
  delete pending;
}

void ask_for_destination(WebKitDownload* download, WebKitWebView* web_view,
                         const gchar* suggested_filename) {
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
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  auto* pending = new PendingSave{
      .dialog = dialog,
      .download = GObjectRef<WebKitDownload>::adopt(WEBKIT_DOWNLOAD(g_object_ref(download))),
      .web_view = GObjectRef<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref(web_view))),
  };
  g_pending_saves.push_back(pending);
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), pending);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_save_dialog_destroyed), pending);
  gtk_widget_show(dialog);
}

DownloadAnswer answer_for(WebKitDownload* download, WebKitWebView* web_view) {
  if (web_view == nullptr) {
    return DownloadAnswer::cancel;
  }
  auto* host = static_cast<WindowHost*>(g_object_get_data(G_OBJECT(web_view), kDownloadHostKey));
  if (host == nullptr) {
    return DownloadAnswer::ask_where_to_save;
  }
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  return host->download_starting({.url = uri != nullptr ? uri : ""});
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_filename, gpointer) {
  WebKitWebView* web_view = webkit_download_get_web_view(download);
  if (answer_for(download, web_view) == DownloadAnswer::cancel) {
    webkit_download_cancel(download);
  } else {
    // Answered later, from the dialog: until then the engine holds the download back.
    ask_for_destination(download, web_view, suggested_filename);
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

void answer_downloads_through(WebKitWebView* web_view, WindowHost* host) {
  g_object_set_data(G_OBJECT(web_view), kDownloadHostKey, host);
}

void end_save_dialogs(WebKitWebView* closing) {
  g_object_set_data(G_OBJECT(closing), kClosingKey, GINT_TO_POINTER(1));
  // Answered as cancelled, each dialog takes its modal grab with it, which would otherwise
  // swallow the window's close request.
  for (PendingSave* pending : std::vector<PendingSave*>(g_pending_saves)) {
    if (pending->web_view.get() == closing) {
      gtk_dialog_response(GTK_DIALOG(pending->dialog), GTK_RESPONSE_CANCEL);
    }
  }
}

}  // namespace parvane::framework::gtk
