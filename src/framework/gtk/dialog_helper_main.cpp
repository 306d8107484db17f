// tessory-shell-dialog CAPTION TEXT: shows one modal error box with an OK button and returns
// once it is dismissed. The shell starts it for every message box (see
// os::show_error_message_box), so that a box works from any thread and while the shell's own
// event loop is blocked.

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "framework/gtk/inherited_scale.hpp"
#include "platform/dialog_helper.hpp"
#include "platform/text.hpp"

namespace {

// A box whose shell has gone would stay on the user's screen with nobody to answer it: the
// helper ends with the shell that started it, however the shell ends.
bool end_with_parent() {
  const char* parent = std::getenv(parvane::os::kDialogParentVariable);
  if (parent == nullptr) {
    return true;  // started by hand
  }
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
    return false;
  }
  // The shell may have ended before the signal was armed; then we have a new parent already.
  return std::to_string(::getppid()) == parent;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    return 2;
  }
  if (!end_with_parent()) {
    return 1;
  }
  parvane::framework::gtk::forget_scale_fixed_by_shell();
  if (!gtk_init_check(nullptr, nullptr)) {
    return 1;
  }
  const std::string caption = parvane::text::utf8_lossy(argv[1]);
  const std::string text = parvane::text::utf8_lossy(argv[2]);
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return 0;
}
