#include "framework/gtk/webview/drop_target.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/gtk/glib_ref.hpp"

namespace parvane::framework::gtk {
namespace {

constexpr const char* kUriList = "text/uri-list";

// One drag of files at a time: GTK delivers a widget one drag after the other.
struct DropTarget {
  GtkWidget* widget;
  WindowHost* host;
  // The drag under way; compared only, never used.
  const GdkDragContext* context = nullptr;
  // The drag under way offers files, and this target has taken it from WebKit.
  bool in_drag = false;
  // The files have arrived (GTK hands them over asynchronously), so enter has been told.
  bool have_paths = false;
  // The user dropped before the files had arrived.
  bool drop_pending = false;
  std::vector<std::string> paths;
  PhysicalPosition position;
  guint leave_source = 0;

  void reset() {
    context = nullptr;
    in_drag = false;
    have_paths = false;
    drop_pending = false;
    paths.clear();
    cancel_leave();
  }

  void cancel_leave() {
    if (leave_source != 0) {
      g_source_remove(leave_source);
      leave_source = 0;
    }
  }

  void tell(WindowEventKind kind) {
    WindowEvent event{.kind = kind};
    if (kind != WindowEventKind::drag_left) {
      event.position = position;
      event.paths = paths;
    }
    host->changed(event);
  }
};

GdkAtom uri_list_atom() {
  return gdk_atom_intern_static_string(kUriList);
}

// A list of URIs from another program, the way file managers offer files. A drag that starts in
// one of our own web views (a page dragging a link or an image of its own) stays the page's.
// A link dragged from a browser is such a list too: it arrives as a drag without paths.
bool offers_files(GtkWidget* widget, GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) != nullptr) {
    return false;
  }
  const auto targets =
      GRef<GtkTargetList, gtk_target_list_unref>::adopt(gtk_target_list_new(nullptr, 0));
  gtk_target_list_add(targets.get(), uri_list_atom(), 0, 0);
  return gtk_drag_dest_find_target(widget, context, targets.get()) != GDK_NONE;
}

// Widget coordinates are logical pixels; events carry physical ones.
PhysicalPosition physical(GtkWidget* widget, int x, int y) {
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  return {x * scale, y * scale};
}

// Local files only: a URI that names no file (a web link) has no path to give. Names are
// whatever bytes the file system holds; pages get them as UTF-8, unknown bytes replaced.
std::vector<std::string> paths_of(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    gchar* file = g_filename_from_uri(*uri, nullptr, nullptr);
    if (file == nullptr) {
      continue;
    }
    gchar* shown = g_filename_display_name(file);
    paths.emplace_back(shown);
    g_free(shown);
    g_free(file);
  }
  g_strfreev(uris);
  return paths;
}

void finish_drop(DropTarget& target, GdkDragContext* context, guint time) {
  target.tell(WindowEventKind::drag_dropped);
  // Copied, never moved: the source keeps its files.
  gtk_drag_finish(context, TRUE, FALSE, time);
  target.reset();
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                      GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto& target = *static_cast<DropTarget*>(data);
  if (!target.in_drag) {
    return;  // asked for by WebKit
  }
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  target.paths = paths_of(selection);
  if (!target.have_paths) {
    target.have_paths = true;
    target.tell(WindowEventKind::drag_entered);
  }
  if (target.drop_pending) {
    finish_drop(target, context, time);
  }
}

// A drag that was never told (its files never came) ends without a word.
void end_drag(DropTarget& target) {
  const bool told_enter = target.have_paths;
  target.reset();
  if (told_enter) {
    target.tell(WindowEventKind::drag_left);
  }
}

// GTK tells a leave also just before a drop, so the leave waits for the loop's next idle moment:
// a drop or a motion coming first takes it back.
gboolean tell_leave(gpointer data) {
  auto& target = *static_cast<DropTarget*>(data);
  target.leave_source = 0;
  end_drag(target);
  return G_SOURCE_REMOVE;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                   gpointer data) {
  auto& target = *static_cast<DropTarget*>(data);
  if (target.in_drag && target.context != context) {
    end_drag(target);  // the last one's leave had not been told yet
  }
  if (!target.in_drag) {
    if (!offers_files(widget, context)) {
      return FALSE;  // the page's to handle
    }
    target.reset();
    target.in_drag = true;
    target.context = context;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  }
  // Back over the window before the leave was told: the same drag goes on.
  target.cancel_leave();
  target.position = physical(widget, x, y);
  if (target.have_paths) {
    target.tell(WindowEventKind::drag_over);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
  auto& target = *static_cast<DropTarget*>(data);
  if (!target.in_drag) {
    return;
  }
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (target.leave_source == 0 && !target.drop_pending) {
    target.leave_source = g_idle_add(tell_leave, &target);
  }
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                 gpointer data) {
  auto& target = *static_cast<DropTarget*>(data);
  if (!target.in_drag) {
    return FALSE;
  }
  target.cancel_leave();
  target.position = physical(widget, x, y);
  if (target.have_paths) {
    finish_drop(target, context, time);
  } else {
    // The files asked for on entry have not come yet; the drop is told when they do.
    target.drop_pending = true;
  }
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& target = *static_cast<DropTarget*>(data);
  // The host may be gone from here on: nothing more is told.
  target.reset();
  g_signal_handlers_disconnect_by_data(target.widget, &target);
}

}  // namespace

void accept_file_drops(GtkWidget* web_view, WindowHost& host) {
  auto* target = new DropTarget{.widget = web_view, .host = &host};
  g_object_set_data_full(G_OBJECT(web_view), "parvane-drop-target", target,
                         [](gpointer data) { delete static_cast<DropTarget*>(data); });
  // Before WebKit's own handlers, which run last: a drag of files never reaches them.
  g_signal_connect(web_view, "drag-motion", G_CALLBACK(on_motion), target);
  g_signal_connect(web_view, "drag-data-received", G_CALLBACK(on_data_received), target);
  g_signal_connect(web_view, "drag-leave", G_CALLBACK(on_leave), target);
  g_signal_connect(web_view, "drag-drop", G_CALLBACK(on_drop), target);
  g_signal_connect(web_view, "destroy", G_CALLBACK(on_destroy), target);
}

}  // namespace parvane::framework::gtk
