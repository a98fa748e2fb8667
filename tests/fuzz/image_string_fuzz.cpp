// Image strings from arbitrary bytes (UTF-16, two bytes a character), parsed
// and drawn over a small surface where every name loads a tiny bitmap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ImageString.h"
#include "ui/ImageTable.h"
#include "ui/Painter.h"
#include "ui/RenderEngine.h"

namespace {

// A 5x3 24-bit BMP with distinct pixels, written by hand.
std::vector<unsigned char> TinyBmp() {
  const int w = 5, h = 3, rowBytes = (w * 3 + 3) & ~3;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * h), fileSize = 54 + dataSize;
  std::vector<unsigned char> b(fileSize, 0);
  auto put32 = [&](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1, b[28] = 24;
  put32(34, dataSize);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        b[54 + y * rowBytes + x * 3 + c] = static_cast<unsigned char>(40 * x + 70 * y + 90 * c);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<unsigned char> bmp = TinyBmp();
  if (size < 9) return 0;
  // The first bytes place the control and the painted area around the surface.
  auto coord = [&](int i) { return static_cast<LONG>(data[i] % 48) - 8; };
  const RECT control{coord(0), coord(1), coord(0) + coord(2) + 8, coord(1) + coord(3) + 8};
  const RECT paint{coord(4), coord(5), coord(4) + coord(6) + 8, coord(5) + coord(7) + 8};
  const bool layered = data[8] & 1;
  data += 9;
  size -= 9;

  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  ParseImageString(text);

  CImageTable table;
  table.SetLayered(layered);
  table.SetFileFetcher([](const CDuiString& name, std::vector<unsigned char>& bytes) {
    if (name.GetLength() > 0 && name.GetData()[0] == u'x') return false;
    bytes = bmp;
    return true;
  });
  table.AddImage(u"r", {0x80402010, 0, 0xFF00FF00, 0x01010101, 0xFFFFFFFF, 0x7F7F0000}, 3, 2, true);

  std::vector<std::uint32_t> surface(32 * 24, 0x80808080);
  Painter painter(surface.data(), 32, 24, 32);
  painter.PushClip(RECT{2, 1, 30, 23});
  CRenderEngine::DrawImageString(painter, table, control, paint, text.c_str());
  return 0;
}
