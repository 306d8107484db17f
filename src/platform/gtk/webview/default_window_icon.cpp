/*
 * Checks a raw RGBA image against its stated size and makes it the icon GTK gives to windows that
 * set none.
 */
#include "platform/gtk/webview/default_window_icon.hpp"

#include <gtk/gtk.h>

#include <cstddef>
#include <string>

#include "platform/gtk/glib_ref.hpp"

namespace parvane::platform::gtk {

Result<void> set_default_window_icon(const RgbaImage& image) {
  // Zero by zero stands for no icon: success, with nothing changed.
  if (image.width == 0 && image.height == 0) {
    return {};
  }
  const std::size_t stride = std::size_t{image.width} * 4;
  // Rows carry no padding: a 32x32 image has a stride of 128 and must hold exactly 4096 bytes.
  if (image.width == 0 || image.height == 0 || image.pixels.size() != stride * image.height) {
    return Error("the default window icon is not a " + std::to_string(image.width) + "x" +
                 std::to_string(image.height) + " RGBA image");
  }
  const auto bytes =
      GRef<GBytes, g_bytes_unref>::adopt(g_bytes_new(image.pixels.data(), image.pixels.size()));
  const auto pixbuf = GObjectRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(stride)));
  gtk_window_set_default_icon(pixbuf.get());
  return {};
}

}  // namespace parvane::platform::gtk
