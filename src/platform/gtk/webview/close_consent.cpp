#include "platform/gtk/webview/close_consent.hpp"

namespace parvane::platform::gtk {

CloseConsent::CloseConsent(GtkWidget* window, WebKitWebView* web_view)
    : window_(window), web_view_(web_view) {
  g_signal_connect(web_view_, "close", G_CALLBACK(on_page_agreed), this);
  g_signal_connect(web_view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_gone), this);
}

CloseConsent::~CloseConsent() {
  g_signal_handlers_disconnect_by_data(web_view_, this);
}

bool CloseConsent::close_goes_ahead() {
  // A page asked before that has neither answered nor shown its question, and has stopped
  // answering the engine, is stuck (a handler that never returns): the user's next close goes
  // ahead. Never on the first request: a page only slow for a moment would lose its work.
  const bool stuck = asking_ && !question_shown_ &&
                     webkit_web_view_get_is_web_process_responsive(web_view_) == FALSE;
  if (page_agreed_ || stuck) {
    return true;
  }
  asking_ = true;
  question_shown_ = false;
  // Runs the page's beforeunload; the engine shows its question when the page asks for one
  // (only after the user has interacted with the page) and emits "close" when the page may go.
  webkit_web_view_try_close(web_view_);
  return false;
}

void CloseConsent::close_anyway() {
  asking_ = false;
  page_agreed_ = true;
  gtk_window_close(GTK_WINDOW(window_));
}

void CloseConsent::on_page_agreed(WebKitWebView*, gpointer self) {
  auto& consent = *static_cast<CloseConsent*>(self);
  // A page's own window.close() is not a close request: only an answer to ours closes.
  if (consent.asking_) {
    consent.close_anyway();
  }
}

gboolean CloseConsent::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto& consent = *static_cast<CloseConsent*>(self);
  if (consent.asking_ &&
      webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    // From here the user answers: staying emits nothing, leaving emits "close".
    consent.question_shown_ = true;
  }
  return FALSE;  // the engine's own dialog
}

void CloseConsent::on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason,
                                       gpointer self) {
  auto& consent = *static_cast<CloseConsent*>(self);
  if (consent.asking_) {
    consent.close_anyway();
  }
}

}  // namespace parvane::platform::gtk
