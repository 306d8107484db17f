/*
 * Turns key presses on the window and wheel turns over the web view into a neutral key plus
 * modifier flags, asks the host what they mean at the current zoom level, and carries out its
 * answer on the web view. Both signal handlers share one heap record and end in the same dispatch
 * function, whose result becomes the signal's return value: true stops the event there, false lets
 * it travel on to the page. Which combination does what is left to the host; only unknown keys and
 * wheel turns without Ctrl are dropped before it is asked.
 */
#include "framework/gtk/webview/browser_basics.hpp"

#include <memory>
#include <utility>

namespace parvane::framework::gtk {
namespace {

struct BrowserBasics {
  WebKitWebView* web_view;  // a child of the window, gone with it
  WindowHost& host;
  std::function<void()> toggle_inspector;
};

BrowserKey key_of(guint keyval) {
  // Lowering the keyval keeps letters matching under Shift or Caps Lock: Ctrl+Shift+R arrives as
  // R, becomes r here, and Shift is still reported through the event state.
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_F5:
      return BrowserKey::f5;
    case GDK_KEY_F12:
      return BrowserKey::f12;
    case GDK_KEY_r:
      return BrowserKey::r;
    case GDK_KEY_i:
      return BrowserKey::i;
    case GDK_KEY_plus:
    case GDK_KEY_KP_Add:
      return BrowserKey::plus;
    case GDK_KEY_equal:
      return BrowserKey::equals;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      return BrowserKey::minus;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      return BrowserKey::zero;
    default:
      return BrowserKey::other;
  }
}

BrowserInput input_of(BrowserKey key, guint state) {
  return {.key = key,
          .control = (state & GDK_CONTROL_MASK) != 0,
          .shift = (state & GDK_SHIFT_MASK) != 0,
          .alt = (state & GDK_MOD1_MASK) != 0};
}

// True when the input was the window's, not the page's.
bool carry_out(BrowserBasics& basics, const BrowserInput& input) {
  const BrowserCommand command =
      basics.host.browser_input(input, webkit_web_view_get_zoom_level(basics.web_view));
  switch (command.action) {
    case BrowserAction::none:
      return false;
    case BrowserAction::reload:
      webkit_web_view_reload(basics.web_view);
      return true;
    case BrowserAction::reload_bypassing_cache:
      webkit_web_view_reload_bypass_cache(basics.web_view);
      return true;
    case BrowserAction::zoom:
      webkit_web_view_set_zoom_level(basics.web_view, command.zoom_level);
      // The level is read back from the view, so the host hears what is in effect, not what it
      // asked for.
      basics.host.changed({.kind = WindowEventKind::zoom_changed,
                           .zoom_level = webkit_web_view_get_zoom_level(basics.web_view)});
      return true;
    case BrowserAction::toggle_inspector:
      basics.toggle_inspector();
      return true;
  }
  return false;
}

// Connected ahead of the window's own handling, so the page does not see the keys it acts on.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  const BrowserKey key = key_of(event->keyval);
  if (key == BrowserKey::other) {
    return FALSE;
  }
  return carry_out(*static_cast<BrowserBasics*>(data), input_of(key, event->state));
}

gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  if ((event->state & GDK_CONTROL_MASK) == 0) {
    return FALSE;
  }
  BrowserKey key = BrowserKey::other;
  // Smooth scrolling carries its direction in the sign of delta_y: -1.0 counts as wheel up, 1.0 as
  // wheel down. Sideways movement, with delta_y at 0, stays `other` and goes to the page.
  if (event->direction == GDK_SCROLL_UP ||
      (event->direction == GDK_SCROLL_SMOOTH && event->delta_y < 0)) {
    key = BrowserKey::wheel_up;
  } else if (event->direction == GDK_SCROLL_DOWN ||
             (event->direction == GDK_SCROLL_SMOOTH && event->delta_y > 0)) {
    key = BrowserKey::wheel_down;
  }
  if (key == BrowserKey::other) {
    return FALSE;
  }
  return carry_out(*static_cast<BrowserBasics*>(data), input_of(key, event->state));
}

}  // namespace

void offer_browser_basics(GtkWidget* window, WebKitWebView* web_view, WindowHost& host,
                          std::function<void()> toggle_inspector) {
  auto* basics = new BrowserBasics{web_view, host, std::move(toggle_inspector)};
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), basics);
  g_signal_connect(web_view, "scroll-event", G_CALLBACK(on_scroll), basics);
  // The window owns the record under this key. Call this once per window: a second call would
  // replace the data and free the first record while its handlers still point to it.
  g_object_set_data_full(G_OBJECT(window), "parvane-browser-basics", basics,
                         [](gpointer data) { delete static_cast<BrowserBasics*>(data); });
}

}  // namespace parvane::framework::gtk
