/*
 * Checks each RGBA image, wraps it in a pixbuf and hands the whole set to GTK as the default
 * icons. It is all or nothing: one bad image returns an error before GTK is given anything.
 */
#include "framework/gtk/webview/default_window_icon.hpp"

#include <gtk/gtk.h>

#include <cstddef>
#include <string>

#include "framework/gtk/glib_ref.hpp"

namespace parvane::framework::gtk {

Result<void> set_default_window_icons(const std::vector<RgbaImage>& images) {
  std::vector<GObjectRef<GdkPixbuf>> pixbufs;
  GList* list = nullptr;
  for (const RgbaImage& image : images) {
    const std::size_t stride = std::size_t{image.width} * 4;
    // The pixbuf reads stride times height bytes, so the buffer must match exactly: 32x32 needs a
    // stride of 128 and 4096 bytes.
    if (image.width == 0 || image.height == 0 || image.pixels.size() != stride * image.height) {
      g_list_free(list);
      return Error("the window icon is not a " + std::to_string(image.width) + "x" +
                   std::to_string(image.height) + " RGBA image");
    }
    const auto bytes =
        GRef<GBytes, g_bytes_unref>::adopt(g_bytes_new(image.pixels.data(), image.pixels.size()));
    pixbufs.push_back(GObjectRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(stride))));
    // The list only borrows the pointer; `pixbufs` holds the reference, so freeing the list
    // releases its nodes alone.
    list = g_list_append(list, pixbufs.back().get());
  }
  if (list != nullptr) {
    // GTK takes its own references to the images.
    gtk_window_set_default_icon_list(list);
    g_list_free(list);
  }
  return {};
}

}  // namespace parvane::framework::gtk
