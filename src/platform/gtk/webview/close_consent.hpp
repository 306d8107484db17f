#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace parvane::platform::gtk {

// Lets the page answer a close request from the window manager (the title bar's close button)
// before the window goes: its `beforeunload` runs, and a page with unsaved work can ask the user
// to stay. Closes the shell asks for itself (a termination signal, the server's end, an update
// handing over to its installer) go ahead without asking. A page that does not answer (a
// handler that never returns, a web process that hangs or ends) does not keep the window: once
// the engine finds the page unresponsive, the next close request goes ahead; a web process that
// ends lets the close go ahead at once.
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
  static void on_page_agreed(WebKitWebView* web_view, gpointer self);
  static gboolean on_script_dialog(WebKitWebView* web_view, WebKitScriptDialog* dialog,
                                   gpointer self);
  static void on_web_process_gone(WebKitWebView* web_view, WebKitWebProcessTerminationReason,
                                  gpointer self);
  // The page has had its say (or cannot have it): close the window now.
  void close_anyway();

  GtkWidget* window_;
  WebKitWebView* web_view_;
  bool page_agreed_ = false;
  bool asking_ = false;
  bool question_shown_ = false;
};

}  // namespace parvane::platform::gtk
