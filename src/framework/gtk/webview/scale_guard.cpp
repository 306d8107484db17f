#include "framework/gtk/webview/scale_guard.hpp"

#include <gdk/gdkx.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "framework/gtk/inherited_scale.hpp"

namespace parvane::framework::gtk {
namespace {

constexpr std::string_view kScaleSetting = "Gdk/WindowScalingFactor";

// Reads the settings block the way its byte-order mark says; nullopt past its end.
class SettingsReader {
 public:
  SettingsReader(const guchar* data, std::size_t size) : data_(data), size_(size) {}

  bool little_endian() const { return size_ > 0 && data_[0] == LSBFirst; }
  bool skip(std::size_t count) {
    if (count > size_ - offset_) {
      return false;
    }
    offset_ += count;
    return true;
  }
  std::optional<std::uint32_t> card32() {
    if (4 > size_ - offset_) {
      return std::nullopt;
    }
    const guchar* at = data_ + offset_;
    offset_ += 4;
    return little_endian() ? std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 |
                                 std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24
                           : std::uint32_t{at[3]} | std::uint32_t{at[2]} << 8 |
                                 std::uint32_t{at[1]} << 16 | std::uint32_t{at[0]} << 24;
  }
  std::optional<std::uint16_t> card16() {
    if (2 > size_ - offset_) {
      return std::nullopt;
    }
    const guchar* at = data_ + offset_;
    offset_ += 2;
    return static_cast<std::uint16_t>(little_endian() ? at[0] | at[1] << 8 : at[1] | at[0] << 8);
  }
  std::optional<std::string_view> text(std::size_t length) {
    if (length > size_ - offset_) {
      return std::nullopt;
    }
    std::string_view read(reinterpret_cast<const char*>(data_ + offset_), length);
    offset_ += length;
    return read;
  }

 private:
  const guchar* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

std::size_t padded(std::size_t length) {
  return (length + 3) / 4 * 4;
}

// The scale setting in an XSETTINGS block, when it has one.
std::optional<std::int32_t> scale_setting(const guchar* data, std::size_t size) {
  SettingsReader reader(data, size);
  if (!reader.skip(4) || !reader.card32()) {  // byte order and padding, serial
    return std::nullopt;
  }
  const std::optional<std::uint32_t> count = reader.card32();
  for (std::uint32_t i = 0; count && i < *count; ++i) {
    std::optional<std::uint16_t> name_length;
    const std::optional<std::string_view> type = reader.text(1);
    if (!type || !reader.skip(1) || !(name_length = reader.card16())) {
      return std::nullopt;
    }
    const std::optional<std::string_view> name = reader.text(*name_length);
    if (!name || !reader.skip(padded(*name_length) - *name_length) || !reader.card32()) {
      return std::nullopt;
    }
    switch ((*type)[0]) {
      case 0: {  // an integer
        const std::optional<std::uint32_t> value = reader.card32();
        if (!value) {
          return std::nullopt;
        }
        if (*name == kScaleSetting) {
          return static_cast<std::int32_t>(*value);
        }
        break;
      }
      case 1: {  // a string
        const std::optional<std::uint32_t> length = reader.card32();
        if (!length || !reader.skip(padded(*length))) {
          return std::nullopt;
        }
        break;
      }
      case 2:  // a colour
        if (!reader.skip(8)) {
          return std::nullopt;
        }
        break;
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// The scale setting the manager window `manager` offers now.
std::optional<std::int32_t> offered_scale(GdkDisplay* display, Window manager) {
  GdkWindow* window = gdk_x11_window_lookup_for_display(display, manager);
  if (window == nullptr) {
    window = gdk_x11_window_foreign_new_for_display(display, manager);
  } else {
    g_object_ref(window);
  }
  if (window == nullptr) {
    return std::nullopt;  // gone already
  }
  const GdkAtom settings = gdk_atom_intern_static_string("_XSETTINGS_SETTINGS");
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  std::optional<std::int32_t> scale;
  gdk_x11_display_error_trap_push(display);
  if (gdk_property_get(window, settings, settings, 0, G_MAXLONG, FALSE, &type, &format, &length,
                       &data) &&
      format == 8 && length > 0) {
    scale = scale_setting(data, static_cast<std::size_t>(length));
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  g_free(data);
  g_object_unref(window);
  return scale;
}

GdkFilterReturn drop_unusable_scale(GdkXEvent* native, GdkEvent*, gpointer display_data) {
  auto* display = static_cast<GdkDisplay*>(display_data);
  const auto* event = static_cast<const XEvent*>(native);
  Window manager = None;
  if (event->type == PropertyNotify &&
      event->xproperty.atom ==
          gdk_x11_get_xatom_by_name_for_display(display, "_XSETTINGS_SETTINGS")) {
    manager = event->xproperty.window;
  } else if (event->type == ClientMessage &&
             event->xclient.message_type ==
                 gdk_x11_get_xatom_by_name_for_display(display, "MANAGER")) {
    // A new settings daemon: GDK reads its settings next.
    manager = static_cast<Window>(event->xclient.data.l[2]);
  }
  if (manager == None) {
    return GDK_FILTER_CONTINUE;
  }
  const std::optional<std::int32_t> scale = offered_scale(display, manager);
  return scale && *scale < 1 ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

}  // namespace

void ignore_unusable_scale_settings() {
  static bool installed = false;
  GdkDisplay* display = gdk_display_get_default();
  if (installed || display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return;
  }
  installed = true;
  // Ahead of GDK's own handling of the settings daemon's events, which runs as a filter too.
  gdk_window_add_filter(nullptr, drop_unusable_scale, display);
  // Web processes open the display as well and would read the same setting, out of reach of the
  // filter. They draw at the scale their web view gives them, so they get a fixed one instead,
  // as the user's own GDK_SCALE would. Set once, before the first web process starts, at a
  // moment when the shell's other threads wait on sockets and pipes rather than read the
  // environment.
  if (g_getenv("GDK_SCALE") == nullptr) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, 0);
    const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
    g_setenv("GDK_SCALE", std::to_string(scale < 1 ? 1 : scale).c_str(), TRUE);
    g_setenv(kScaleFixedByShell, "1", TRUE);
  }
}

}  // namespace parvane::framework::gtk
