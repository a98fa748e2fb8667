/*
 * Converts the core's premultiplied 0xAARRGGBB icon words to straight alpha in two layouts, a
 * GdkPixbuf and a plain byte vector; both converters check the image's size first.
 */
#include "platform/gtk/IconPixbuf.h"

#include "platform/pixels.h"

namespace platform::gtk {
namespace {

// The signs are tested before the casts, as a negative int would turn into a huge size_t.
bool WholeImage(const IconImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

}  // namespace

GdkPixbuf* PixbufFromIcon(const IconImage& image) {
  if (!WholeImage(image)) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height);
  if (!pixbuf) return nullptr;
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < image.height; ++y) {
    // Rows are found by stride, since GdkPixbuf may pad them beyond width * 4 bytes.
    guchar* out = rows + static_cast<size_t>(y) * stride;
    for (int x = 0; x < image.width; ++x, out += 4) {
      const std::uint32_t p = UnpremultiplyPixel(image.pixels[static_cast<size_t>(y) * image.width + x]);
      // The bytes are R, G, B, A in memory: a straight 0x80FF4020 is stored as FF 40 20 80.
      out[0] = static_cast<guchar>(p >> 16);
      out[1] = static_cast<guchar>(p >> 8);
      out[2] = static_cast<guchar>(p);
      out[3] = static_cast<guchar>(p >> 24);
    }
  }
  return pixbuf;
}

std::vector<unsigned char> ArgbBigEndian(const IconImage& image) {
  std::vector<unsigned char> out;
  if (!WholeImage(image)) return out;
  out.reserve(image.pixels.size() * 4);
  for (const std::uint32_t pixel : image.pixels) {
    const std::uint32_t p = UnpremultiplyPixel(pixel);
    // Shifts give the same order on any machine: 0x80FF4020 is appended as 80 FF 40 20.
    out.insert(out.end(), {static_cast<unsigned char>(p >> 24), static_cast<unsigned char>(p >> 16),
                           static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)});
  }
  return out;
}

}  // namespace platform::gtk
