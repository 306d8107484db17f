#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace parvane::framework::gtk {

// Lets the page answer a close request from the window manager (the title bar's close button)
// before the window goes: its `beforeunload` runs, and a page with unsaved work can ask the user
// to stay. Closes the shell asks for itself (a termination signal, the server's end, an update
// handing over to its installer) go ahead without asking.
//
// The engine's own answer to a close request cannot be trusted alone: it waits for the page only
// a few milliseconds, then reports the page as agreeing even though its handler is still running
// and may yet ask (a busy page, or any page on a loaded machine). So the shell asks the question
// itself and acts on the user's answer; an agreement without a question counts only once the page
// has finished with the request (a round trip to the page queued behind it comes back with no
// question shown). A page that does not answer at all (a handler that never returns) does not keep
// the window: the user's next close request goes ahead; a web process that ends lets the close go
// ahead at once.
class CloseConsent {
 public:
  CloseConsent(GtkWidget* window, WebKitWebView* web_view);
  ~CloseConsent();
  CloseConsent(const CloseConsent&) = delete;
  CloseConsent& operator=(const CloseConsent&) = delete;

  // The next close request goes ahead without asking the page.
  void close_without_asking() { page_agreed_ = true; }
  // For the window's delete-event: true when the close goes ahead now; false when the page has
  // been asked, and the window closes (through another close request) once it agrees.
  bool close_goes_ahead();

 private:
  struct PageFinished;

  static void on_engine_agreed(WebKitWebView* web_view, gpointer self);
  static void on_page_finished(GObject* web_view, GAsyncResult* result, gpointer pending);
  static gboolean on_script_dialog(WebKitWebView* web_view, WebKitScriptDialog* dialog,
                                   gpointer self);
  static void on_answer(GtkDialog* question, gint response, gpointer self);
  static void on_web_process_gone(WebKitWebView* web_view, WebKitWebProcessTerminationReason,
                                  gpointer self);
  void ask_question(WebKitScriptDialog* dialog);
  // Tells the page the user's answer and puts the question away.
  void end_question(bool leave);
  // The page has had its say (or cannot have it): close the window now.
  void close_anyway();

  GtkWidget* window_;
  WebKitWebView* web_view_;
  GCancellable* cancellable_;
  bool page_agreed_ = false;
  bool asking_ = false;
  // Counts close requests put to the page, so that a late reply to an earlier one is not taken
  // for an answer to the current one.
  unsigned round_ = 0;
  WebKitScriptDialog* pending_dialog_ = nullptr;
  GtkWidget* question_ = nullptr;
};

}  // namespace parvane::framework::gtk
