#include "framework/gtk/webview/close_consent.hpp"

namespace parvane::framework::gtk {

// A round trip to the page queued behind a close request, and the request it belongs to.
struct CloseConsent::PageFinished {
  CloseConsent* consent;
  unsigned round;
};

CloseConsent::CloseConsent(GtkWidget* window, WebKitWebView* web_view)
    : window_(window), web_view_(web_view), cancellable_(g_cancellable_new()) {
  g_signal_connect(web_view_, "close", G_CALLBACK(on_engine_agreed), this);
  g_signal_connect(web_view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_gone), this);
}

CloseConsent::~CloseConsent() {
  g_signal_handlers_disconnect_by_data(web_view_, this);
  // A round trip still under way must not come back to a consent that is gone.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (question_ != nullptr) {
    // The shell closes for its own reasons while the user is asked: the page may go.
    end_question(true);
  }
}

bool CloseConsent::close_goes_ahead() {
  if (page_agreed_) {
    return true;
  }
  if (question_ != nullptr) {
    gtk_window_present(GTK_WINDOW(question_));
    return false;
  }
  // Asked before, the page has shown no question yet: either it is stuck in its handler (one
  // that never returns) or it is still finishing it. The user asking again decides it.
  if (asking_) {
    return true;
  }
  asking_ = true;
  ++round_;
  // Runs the page's beforeunload; the page asks its question (only after the user has interacted
  // with it) through "script-dialog".
  webkit_web_view_try_close(web_view_);
  return false;
}

void CloseConsent::close_anyway() {
  asking_ = false;
  page_agreed_ = true;
  gtk_window_close(GTK_WINDOW(window_));
}

void CloseConsent::on_engine_agreed(WebKitWebView* web_view, gpointer self) {
  auto& consent = *static_cast<CloseConsent*>(self);
  // A page's own window.close() is not a close request; and once a question is shown, only the
  // user's answer counts.
  if (!consent.asking_ || consent.question_ != nullptr) {
    return;
  }
  // The engine says "agreed" both when the page has finished its handler without asking and when
  // it has merely waited long enough; the page handles requests in order, so once a trivial
  // script queued now has run, the handler has finished, and any question it asked has arrived.
  webkit_web_view_evaluate_javascript(web_view, "0", -1, nullptr, nullptr, consent.cancellable_,
                                      on_page_finished, new PageFinished{&consent, consent.round_});
}

void CloseConsent::on_page_finished(GObject* web_view, GAsyncResult* result, gpointer pending) {
  const PageFinished finished = *static_cast<PageFinished*>(pending);
  delete static_cast<PageFinished*>(pending);
  GError* error = nullptr;
  if (JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(web_view), result, &error)) {
    g_object_unref(value);
  }
  const bool gone = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_clear_error(&error);
  if (gone) {
    return;
  }
  CloseConsent& consent = *finished.consent;
  if (consent.asking_ && consent.round_ == finished.round && consent.question_ == nullptr) {
    consent.close_anyway();
  }
}

gboolean CloseConsent::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto& consent = *static_cast<CloseConsent*>(self);
  if (!consent.asking_ || consent.question_ != nullptr ||
      webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    return FALSE;  // the engine's own dialog
  }
  consent.ask_question(dialog);
  return TRUE;
}

void CloseConsent::ask_question(WebKitScriptDialog* dialog) {
  pending_dialog_ = webkit_script_dialog_ref(dialog);
  question_ = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                     GTK_BUTTONS_NONE, "Leave this page?");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question_),
                                           "Changes you made may not be saved.");
  gtk_window_set_title(GTK_WINDOW(question_), "Leave this page?");
  gtk_dialog_add_buttons(GTK_DIALOG(question_), "_Stay", GTK_RESPONSE_CANCEL, "_Leave",
                         GTK_RESPONSE_ACCEPT, nullptr);
  // As the engine's own question: Return leaves, Escape (or closing the question) stays.
  gtk_dialog_set_default_response(GTK_DIALOG(question_), GTK_RESPONSE_ACCEPT);
  g_signal_connect(question_, "response", G_CALLBACK(on_answer), this);
  gtk_widget_show_all(question_);
  gtk_window_present(GTK_WINDOW(question_));
}

void CloseConsent::on_answer(GtkDialog*, gint response, gpointer self) {
  auto& consent = *static_cast<CloseConsent*>(self);
  const bool leave = response == GTK_RESPONSE_ACCEPT;
  consent.end_question(leave);
  if (leave) {
    consent.close_anyway();
  } else {
    consent.asking_ = false;
  }
}

void CloseConsent::end_question(bool leave) {
  webkit_script_dialog_confirm_set_confirmed(pending_dialog_, leave ? TRUE : FALSE);
  webkit_script_dialog_close(pending_dialog_);
  webkit_script_dialog_unref(pending_dialog_);
  pending_dialog_ = nullptr;
  GtkWidget* question = question_;
  question_ = nullptr;
  gtk_widget_destroy(question);
}

void CloseConsent::on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason,
                                       gpointer self) {
  auto& consent = *static_cast<CloseConsent*>(self);
  if (consent.question_ != nullptr) {
    consent.end_question(true);
  }
  if (consent.asking_) {
    consent.close_anyway();
  }
}

}  // namespace parvane::framework::gtk
