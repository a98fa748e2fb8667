// Painting the two big backgrounds: the login window's 1158x730 artwork with
// its transparent surround (blended) and the play window's nine-grid frame at
// the size the window really has (opaque, stretched), each against cairo doing
// the same work and the login paint against a plain memcpy of the surface.
//
//     build/bench/paint_bench [--play-size=WxH] [benchmark flags]
//
// The play window opens maximised: --play-size is its size on the screen
// measured (bench/bench.py passes what it saw), 1920x1080 by default.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/headless/PngEncoder.h"
#include "ui/ImageTable.h"
#include "ui/Painter.h"
#include "ui/RenderEngine.h"

namespace {

constexpr int kLoginW = 1158, kLoginH = 730;
// main may replace these before the benchmarks run; the play window benchmarks size their surfaces
// from them.
int gPlayWidth = 1920, gPlayHeight = 1080;

// An empty file counts as a failure too, so the caller falls back to a synthetic image.
bool ReadFile(const char* path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !bytes.empty();
}

// Login artwork stand-in: an opaque rounded panel with a soft 6-pixel edge
// inside a transparent surround, like the real artwork's shape.
std::vector<unsigned char> SyntheticLoginPng() {
  std::vector<std::uint32_t> argb(static_cast<size_t>(kLoginW) * kLoginH);
  // Centre, half extents and corner radius of the panel. With these sizes hw is 579 - 40 = 539 and
  // hh is 365 - 30 = 335, which leaves 40 transparent pixels at the sides and 30 at the top and
  // bottom, apart from the soft edge.
  const double cx = kLoginW / 2.0, cy = kLoginH / 2.0, hw = kLoginW / 2.0 - 40, hh = kLoginH / 2.0 - 30, r = 60;
  for (int y = 0; y < kLoginH; ++y) {
    for (int x = 0; x < kLoginW; ++x) {
      // Distance beyond the inner box whose corners are the centres of the rounded corners; 0
      // within it. Adding 0.5 measures from the middle of the pixel.
      const double dx = std::max(std::abs(x + 0.5 - cx) - (hw - r), 0.0);
      const double dy = std::max(std::abs(y + 0.5 - cy) - (hh - r), 0.0);
      const double outside = std::sqrt(dx * dx + dy * dy) - r;  // < 0 inside
      // The edge fades over 6 pixels: 3 inside gives 0.5 + 0.5 = 1, on the outline 0.5, 3 outside
      // 0. The clamp holds everything farther away at 1 or 0.
      const double a = std::clamp(0.5 - outside / 6.0, 0.0, 1.0);
      // The colours vary with the position and are not multiplied by alpha, so even transparent
      // pixels carry a colour.
      const std::uint32_t red = x * 255 / kLoginW, green = y * 255 / kLoginH, blue = (x ^ y) & 0xff;
      const std::uint32_t alpha = static_cast<std::uint32_t>(std::lround(a * 255));
      argb[static_cast<size_t>(y) * kLoginW + x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
    }
  }
  return platform::headless::EncodePng(kLoginW, kLoginH, argb);
}

// Play window frame stand-in: 126x101, a brown 32-pixel title band, a black
// middle and a one-pixel frame, opaque.
std::vector<unsigned char> SyntheticPlayPng() {
  const int w = 126, h = 101;
  std::vector<std::uint32_t> argb(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      const bool band = y < 32;
      // The frame wins over the band, and the band over the middle. In the band red climbs from
      // 121 at y = 1 to 151 at y = 31; in the middle it stays within 0 to 6, close to black.
      const std::uint32_t red = frame ? 200 : band ? 120 + y : x % 7;
      const std::uint32_t green = frame ? 160 : band ? 70 + y : y % 5;
      const std::uint32_t blue = frame ? 90 : band ? 30 : 0;
      argb[static_cast<size_t>(y) * w + x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
  }
  return platform::headless::EncodePng(w, h, argb);
}

// Holds the encoded bytes and the two image tables the benchmarks draw from. The fetchers capture
// this, so the object must stay at its address while the tables are in use.
struct Fixture {
  Fixture() {
    // Each image falls back on its own, so a run can mix a real file with a synthetic one.
    if (!ReadFile(MC_SKIN_DIR "/loginBg.png", login)) login = SyntheticLoginPng();
    if (!ReadFile(MC_SKIN_DIR "/PlayGameBg.png", play)) play = SyntheticPlayPng();
    table.SetFileFetcher([this](const CDuiString& name, std::vector<unsigned char>& bytes) {
      if (name == u"loginBg.png")
        bytes = login;
      else if (name == u"PlayGameBg.png")
        bytes = play;
      else
        return false;
      return true;
    });
    table.SetLayered(true);  // the login window is layered ("bktrans")
    loginImage = table.GetImage(u"loginBg.png", CDuiString(), 0xffff00ff);
    // The play image gets a table of its own, on which SetLayered is not called, unlike the login
    // table.
    playTable.SetFileFetcher([this](const CDuiString& name, std::vector<unsigned char>& bytes) {
      if (name != u"PlayGameBg.png") return false;
      bytes = play;
      return true;
    });
    playImage = playTable.GetImage(u"PlayGameBg.png", CDuiString(), 0xffff00ff);
  }
  std::vector<unsigned char> login, play;
  CImageTable table, playTable;
  const TImageInfo* loginImage = nullptr;
  const TImageInfo* playImage = nullptr;
};

// Built on the first call and kept for the rest of the process. The benchmarks call it ahead of
// their timed loops, so reading and preparing the images is not measured.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Makes a cairo surface over part of the image without copying: the pointer starts at the part's
// first pixel and the stride stays that of the whole image. In a 126 pixel wide image, a part at
// left 10, top 32 starts at pixel 32 * 126 + 10 = 4042 with a stride of 504 bytes. The image must
// outlive the surface, and cairo may only read from it, as the const is cast away.
cairo_surface_t* WrapImage(const TImageInfo& image, const RECT& part) {
  return cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(
          const_cast<std::uint32_t*>(image.pixels.data() + part.top * image.width + part.left)),
      CAIRO_FORMAT_ARGB32, part.right - part.left, part.bottom - part.top, image.width * 4);
}

// The lower yardstick for the login paint: one iteration copies 1158 * 730 * 4 = 3,381,360 bytes.
void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint32_t> src(static_cast<size_t>(kLoginW) * kLoginH, 0x80402010), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(std::uint32_t));
    // Together these two calls make the compiler treat the written memory as used; without them it
    // could drop the copy.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size() * 4));
}
BENCHMARK(BM_Memcpy);

void BM_LoginPaint(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.loginImage) return state.SkipWithError("no login image");
  // Zeroed once and not cleared between iterations, so each later paint blends over the result of
  // the one before. BM_LoginPaintWithClear measures the paint with the clear included.
  std::vector<std::uint32_t> surface(static_cast<size_t>(kLoginW) * kLoginH, 0);
  Painter painter(surface.data(), kLoginW, kLoginH, kLoginW);
  const RECT all{0, 0, kLoginW, kLoginH};
  for (auto _ : state) {
    CRenderEngine::DrawImageString(painter, f.table, all, all, u"file='loginBg.png'  mask='0xffff00ff'");
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoginPaint);

// What the layered login window does per paint: clear to transparent, then blend.
void BM_LoginPaintWithClear(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.loginImage) return state.SkipWithError("no login image");
  std::vector<std::uint32_t> surface(static_cast<size_t>(kLoginW) * kLoginH, 0);
  Painter painter(surface.data(), kLoginW, kLoginH, kLoginW);
  const RECT all{0, 0, kLoginW, kLoginH};
  for (auto _ : state) {
    // The clear belongs to the timed work, so the difference from BM_LoginPaint is its cost.
    painter.FillRect(all, 0);
    CRenderEngine::DrawImageString(painter, f.table, all, all, u"file='loginBg.png'  mask='0xffff00ff'");
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoginPaintWithClear);

// Cairo's counterpart to BM_LoginPaint: no operator is set, so cairo's default, OVER, blends the
// image onto a target that is likewise not cleared between iterations.
void BM_CairoLoginOver(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.loginImage) return state.SkipWithError("no login image");
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kLoginW, kLoginH);
  cairo_surface_t* image = WrapImage(*f.loginImage, RECT{0, 0, f.loginImage->width, f.loginImage->height});
  cairo_t* cr = cairo_create(target);
  for (auto _ : state) {
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(target);
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  cairo_surface_destroy(target);
}
BENCHMARK(BM_CairoLoginOver);

void BM_PlayNineGrid(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.playImage) return state.SkipWithError("no play image");
  // Allocated outside the loop, so only drawing is timed; at 1920x1080 it takes 8,294,400 bytes.
  std::vector<std::uint32_t> surface(static_cast<size_t>(gPlayWidth) * gPlayHeight, 0);
  Painter painter(surface.data(), gPlayWidth, gPlayHeight, gPlayWidth);
  const RECT all{0, 0, gPlayWidth, gPlayHeight};
  for (auto _ : state) {
    CRenderEngine::DrawImageString(painter, f.playTable, all, all,
                                   u"file='PlayGameBg.png' corner='10,32,10,10' mask='0xffff00ff'");
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlayNineGrid);

// cairo composing the same nine pieces, each from a surface over just its
// part of the image (so sampling stays inside it, as ours does), bilinear,
// copied (the frame is opaque).
void BM_CairoNineGrid(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.playImage) return state.SkipWithError("no play image");
  const TImageInfo& img = *f.playImage;
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gPlayWidth, gPlayHeight);
  cairo_t* cr = cairo_create(target);
  // The corner sizes repeat those in the draw string of BM_PlayNineGrid; both must change together
  // or the two benchmarks no longer do the same work.
  const auto pieces = CRenderEngine::NineGridPieces(RECT{0, 0, gPlayWidth, gPlayHeight}, RECT{0, 0, img.width, img.height},
                                                    RECT{10, 32, 10, 10}, false);
  std::vector<cairo_surface_t*> parts;
  // One surface for each piece, in the same order, so parts[i] belongs to pieces[i] in the loop.
  for (const ImagePiece& p : pieces) parts.push_back(WrapImage(img, p.source));
  for (auto _ : state) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      const RECT& d = pieces[i].dest;
      const RECT& s = pieces[i].source;
      // Save and restore keep the clip and the scale of one piece from adding to those of the
      // next.
      cairo_save(cr);
      cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
      // Set while the coordinates are still those of the target. It confines the paint to this
      // piece, which would otherwise cover the whole target.
      cairo_clip(cr);
      cairo_translate(cr, d.left, d.top);
      // Scaling comes after the move, so the piece's origin lands exactly on d.left, d.top. A
      // 106x59 middle stretched to 1900x1038 is scaled by about 17.9 and 17.6.
      cairo_scale(cr, double(d.right - d.left) / (s.right - s.left), double(d.bottom - d.top) / (s.bottom - s.top));
      cairo_set_source_surface(cr, parts[i], 0, 0);
      // Filter and extend belong to the source pattern, which the call above has just replaced, so
      // they are set again for every piece.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      // Repeats the edge pixels, so bilinear sampling at a border does not mix in transparency
      // from outside the part.
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_flush(target);
    benchmark::ClobberMemory();
  }
  for (cairo_surface_t* s : parts) cairo_surface_destroy(s);
  cairo_destroy(cr);
  cairo_surface_destroy(target);
}
BENCHMARK(BM_CairoNineGrid);

}  // namespace

int main(int argc, char** argv) {
  // Our own flag first; the rest is the benchmark library's.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    int w = 0, h = 0;
    // Text that does not yield two numbers, such as "--play-size=800", is kept in argv and left to
    // the library's check for unrecognized arguments.
    if (std::sscanf(argv[i], "--play-size=%dx%d", &w, &h) == 2) {
      if (w <= 0 || h <= 0) {
        std::fprintf(stderr, "bad --play-size: %s\n", argv[i]);
        return 2;
      }
      gPlayWidth = w;
      gPlayHeight = h;
    } else {
      // Closes the gaps in place. kept never exceeds i, so no argument is overwritten before it
      // has been read.
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  // Records the size in the report, as play window timings can only be compared at equal sizes.
  benchmark::AddCustomContext("play_size", std::to_string(gPlayWidth) + "x" + std::to_string(gPlayHeight));
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever remains besides the program name is an
  // error.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
