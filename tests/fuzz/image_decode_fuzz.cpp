// Image file bytes through the image table's decoding, then drawn stretched
// and pixel for pixel so a record that disagrees with its size shows up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/ImageTable.h"
#include "ui/Painter.h"
#include "ui/RenderEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CImageTable table;
  table.SetFileFetcher([&](const CDuiString&, std::vector<unsigned char>& bytes) {
    bytes.assign(data, data + size);
    return true;
  });
  const TImageInfo* image = table.GetImage(u"f.png", CDuiString(), 0xffff00ff);
  if (!image) return 0;
  if (image->pixels.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height)) {
    __builtin_trap();
  }
  std::vector<std::uint32_t> surface(24 * 16, 0xFF000000);
  Painter painter(surface.data(), 24, 16, 24);
  const RECT all{0, 0, 24, 16};
  CRenderEngine::DrawImageString(painter, table, all, all, u"file='f.png' corner='2,2,2,2'");
  CRenderEngine::DrawImageString(painter, table, RECT{3, 3, 3 + image->width, 3 + image->height}, all, u"f.png");
  return 0;
}
