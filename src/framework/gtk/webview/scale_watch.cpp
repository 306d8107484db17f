#include "framework/gtk/webview/scale_watch.hpp"

#include <algorithm>

#include "framework/gtk/webview/scale_guard.hpp"

namespace parvane::framework::gtk {
namespace {

struct ScaleWatch {
  GtkWidget* window;
  GtkWidget* content;
  WindowHost* host;
  int last_scale;
};

// GDK keeps factors whole and positive; a monitor that reports less than 1 counts as 1, so a
// page never gets a factor it could not draw with.
int scale_of(GtkWidget* widget) {
  return std::max(1, gtk_widget_get_scale_factor(widget));
}

void on_scale_factor(GObject*, GParamSpec*, gpointer data) {
  auto& watch = *static_cast<ScaleWatch*>(data);
  const int scale = scale_of(watch.window);
  if (scale == watch.last_scale) {
    return;  // told again without a change
  }
  watch.last_scale = scale;
  watch.host->changed({.kind = WindowEventKind::scale_changed,
                       .size = {gtk_widget_get_allocated_width(watch.content) * scale,
                                gtk_widget_get_allocated_height(watch.content) * scale},
                       .scale_factor = static_cast<double>(scale)});
}

void on_destroy(GtkWidget* widget, gpointer data) {
  // The host may be gone from here on: nothing more is told.
  g_signal_handlers_disconnect_by_data(widget, data);
}

}  // namespace

void watch_scale_factor(GtkWidget* window, GtkWidget* content, WindowHost& host) {
  ignore_unusable_scale_settings();
  auto* watch = new ScaleWatch{
      .window = window, .content = content, .host = &host, .last_scale = scale_of(window)};
  g_object_set_data_full(G_OBJECT(window), "parvane-scale-watch", watch,
                         [](gpointer data) { delete static_cast<ScaleWatch*>(data); });
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale_factor), watch);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), watch);
}

}  // namespace parvane::framework::gtk
