/*
 * Reads the present state of a window, its monitor, the theme and the pointer from GTK and GDK
 * into the shell's own plain values. Nothing is kept between calls, so each answer is a snapshot
 * that can be out of date as soon as the window moves or a setting changes. Window and monitor
 * geometry comes from GDK in logical units and is multiplied by a whole scale factor on the way
 * out. Without a default display the monitor and pointer queries give an empty answer instead of
 * failing. GTK is not thread-safe, so the calls belong on the main thread.
 */
#include "framework/gtk/webview/window_status.hpp"

#include <cctype>

namespace parvane::framework::gtk {
namespace {

// At scale 2, a logical position of (100, 50) becomes (200, 100).
PhysicalPosition scaled(int x, int y, int scale) {
  return {x * scale, y * scale};
}

PhysicalSize scaled_size(int width, int height, int scale) {
  return {width * scale, height * scale};
}

// Position and size are both multiplied by this monitor's own factor, not by that of the window
// being asked about.
Monitor monitor_of(GdkMonitor* monitor) {
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area;
  GdkRectangle work;
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  // The string belongs to GDK and may be null, so it is copied into the result and not freed.
  const char* model = gdk_monitor_get_model(monitor);
  return {
      .name = model != nullptr ? model : "",
      .position = scaled(area.x, area.y, scale),
      .size = scaled_size(area.width, area.height, scale),
      .work_area_position = scaled(work.x, work.y, scale),
      .work_area_size = scaled_size(work.width, work.height, scale),
      .scale_factor = static_cast<double>(scale),
  };
}

}  // namespace

std::string current_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) {
    return "light";
  }
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  // g_object_get hands out a copy of the string, which has to be freed once the name is taken from
  // it.
  std::string name = theme_name != nullptr ? theme_name : "";
  g_free(theme_name);
  for (char& c : name) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The name is in lower case by now, so "Yaru-Dark" counts as dark. Only the ending is looked at:
  // "Arc-Darker" stays light unless the application prefers dark.
  return prefer_dark || name.ends_with("-dark") || name.ends_with(":dark") ? "dark" : "light";
}

WindowStatus window_status(GtkWidget* window, GtkWidget* content) {
  WindowStatus status;
  GtkWindow* gtk_window = GTK_WINDOW(window);
  const char* title = gtk_window_get_title(gtk_window);
  status.title = title != nullptr ? title : "";
  const int scale = gtk_widget_get_scale_factor(window);
  status.scale_factor = scale;
  status.inner_size = scaled_size(gtk_widget_get_allocated_width(content),
                                  gtk_widget_get_allocated_height(content), scale);
  // Stands in until the window is realized; the frame's extents replace it below.
  status.outer_size = status.inner_size;
  // A widget has no GdkWindow before it is realized. Positions, state flags and the monitor then
  // keep the defaults of WindowStatus.
  if (GdkWindow* gdk_window = gtk_widget_get_window(window)) {
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk_window, &x, &y);
    status.inner_position = scaled(x, y, scale);
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    status.outer_position = scaled(frame.x, frame.y, scale);
    status.outer_size = scaled_size(frame.width, frame.height, scale);
    const GdkWindowState state = gdk_window_get_state(gdk_window);
    status.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    status.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    status.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    status.always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0;
    if (GdkMonitor* monitor =
            gdk_display_get_monitor_at_window(gtk_widget_get_display(window), gdk_window)) {
      status.monitor = monitor_of(monitor);
    }
  }
  status.focused = gtk_window_is_active(gtk_window);
  status.visible = gtk_widget_get_visible(window);
  status.decorated = gtk_window_get_decorated(gtk_window);
  status.resizable = gtk_window_get_resizable(gtk_window);
  status.enabled = gtk_widget_get_sensitive(window);
  status.closable = gtk_window_get_deletable(gtk_window);
  status.minimizable = true;
  // Follows resizable, so a window of fixed size is reported as not maximizable either.
  status.maximizable = status.resizable;
  status.theme = current_theme();
  return status;
}

std::vector<Monitor> all_monitors() {
  std::vector<Monitor> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    return monitors;
  }
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    monitors.push_back(monitor_of(gdk_display_get_monitor(display, i)));
  }
  return monitors;
}

std::optional<Monitor> primary_display_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
  if (monitor == nullptr && display != nullptr && gdk_display_get_n_monitors(display) > 0) {
    // X servers without RandR outputs (Xvfb) name no primary; the first one is it.
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor == nullptr) {
    return std::nullopt;
  }
  return monitor_of(monitor);
}

std::optional<PhysicalPosition> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return PhysicalPosition{x, y};
}

}  // namespace parvane::framework::gtk
