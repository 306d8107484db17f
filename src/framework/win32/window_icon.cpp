/*
 * Chooses the image whose width best suits an icon size and copies an image's RGBA pixels into a
 * Windows icon, with no state shared between the two steps.
 */
#include "framework/win32/window_icon.hpp"

#include <cstring>

namespace parvane::framework::win32 {

const RgbaImage* image_for_size(const std::vector<RgbaImage>& images, std::uint32_t size) {
  const RgbaImage* best = nullptr;
  for (const RgbaImage& image : images) {
    const bool fits = image.width >= size;
    // For size 24 and widths 16, 32, 48: 16 is taken as the first, 32 replaces it because 16 is
    // too small, and 48 loses to the narrower 32. Of equal widths the first stays.
    if (best == nullptr || (fits && (best->width < size || image.width < best->width)) ||
        (!fits && best->width < size && image.width > best->width)) {
      best = &image;
    }
  }
  // Points into `images`, so it is valid only while that vector is unchanged.
  return best;
}

HICON icon_from_image(const RgbaImage& image) {
  // The pixel loop below relies on this exact byte count to stay inside both buffers.
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4) {
    return nullptr;
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  // Negative: rows top to bottom, as the image stores them.
  header.bV5Height = -static_cast<LONG>(image.height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (color == nullptr) {
    return nullptr;
  }
  auto* out = static_cast<std::uint8_t*>(bits);
  // Rows of 32-bit pixels need no padding, so one flat index serves both buffers.
  for (std::size_t pixel = 0; pixel < image.pixels.size(); pixel += 4) {
    // RGBA in, BGRA (little-endian 0xAARRGGBB) out.
    out[pixel + 0] = image.pixels[pixel + 2];
    out[pixel + 1] = image.pixels[pixel + 1];
    out[pixel + 2] = image.pixels[pixel + 0];
    out[pixel + 3] = image.pixels[pixel + 3];
  }
  // With an alpha channel the mask is not looked at, but the icon needs one.
  HBITMAP mask =
      ::CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it succeeds.
  HICON icon = mask != nullptr ? ::CreateIconIndirect(&info) : nullptr;
  ::DeleteObject(color);
  if (mask != nullptr) {
    ::DeleteObject(mask);
  }
  return icon;
}

}  // namespace parvane::framework::win32
