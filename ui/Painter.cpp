/*
 * Draws fills, colour blends and bitmaps into a caller's pixel buffer, limited by a stack of clip
 * rectangles. Drawing calls cut their target to the top clip and walk its rows; a bitmap is copied
 * or blended row by row when the sizes match and goes through StretchBitmap otherwise. Blended
 * rows end in BlendRow, where SSE2 code handles groups of four pixels and BlendRowScalar the rest,
 * so both must agree on each pixel. Drawing changes the scratch rows and cleared_, so one Painter
 * can't serve two threads at once.
 */
#include "ui/Painter.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/pixels.h"

namespace {

// Bitmaps wider or higher than this are refused, which keeps the fixed-point
// sampling arithmetic below inside 64 bits.
constexpr int kMaxBitmapSide = 1 << 16;

std::int64_t RectWidth(const RECT& r) { return static_cast<std::int64_t>(r.right) - r.left; }
std::int64_t RectHeight(const RECT& r) { return static_cast<std::int64_t>(r.bottom) - r.top; }

// Linear interpolation of two premultiplied pixels, weight w of 256 on b.
// Two channels are computed per multiplication; a channel's 16-bit field
// never overflows because 255 * 256 < 65536.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t iw = 256 - w;
  const std::uint32_t rb = (((a & 0x00ff00ffu) * iw + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
  // Alpha and green are moved down before multiplying, so each product has its result in the upper
  // byte of its field, already in place without a shift back.
  const std::uint32_t ag = (((a >> 8) & 0x00ff00ffu) * iw + ((b >> 8) & 0x00ff00ffu) * w) & 0xff00ff00u;
  return rb | ag;
}

// Channel-wise sum clamped to 255.
inline std::uint32_t AddSaturated(std::uint32_t a, std::uint32_t b) {
  std::uint32_t rb = (a & 0x00ff00ffu) + (b & 0x00ff00ffu);
  // A sum above 255 leaves a carry in bit 8 of its field. 0x100 minus that carry is 0xff, which
  // forces the channel to 255; without a carry the 0x100 is dropped by the final mask. So 200 +
  // 100 = 0x12c becomes 0x1ff, masked to 255.
  rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
  std::uint32_t ag = ((a >> 8) & 0x00ff00ffu) + ((b >> 8) & 0x00ff00ffu);
  ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
  return (rb & 0x00ff00ffu) | ((ag & 0x00ff00ffu) << 8);
}

// Where destination pixel i of d samples a source run of s pixels, with pixel
// centres aligned: index of the left neighbour and the weight (of 256) of the
// right one. Equal lengths give i with weight 0, an exact copy.
struct Sample {
  std::int32_t index;
  std::uint32_t weight;
};
inline Sample SampleAt(std::int64_t i, std::int64_t s, std::int64_t step) {
  // This is (i + 0.5) * step - 0.5 in 32.32 fixed point. Stretching 2 pixels to 4 has a step of
  // 0.5: i = 0 falls at -0.25 and is held at 0, i = 1 lands at 0.25, which is index 0 with weight
  // 64.
  std::int64_t u = i * step + step / 2 - (std::int64_t{1} << 31);
  if (u < 0) u = 0;
  std::int64_t index = u >> 32;
  std::uint32_t weight = static_cast<std::uint32_t>((u >> 24) & 0xff);
  // Weight 0 on the last source pixel tells callers not to read index + 1, which would lie outside
  // the source.
  if (index >= s - 1) {
    index = s - 1;
    weight = 0;
  }
  return {static_cast<std::int32_t>(index), weight};
}

void LerpRows(std::uint32_t* __restrict out, const std::uint32_t* __restrict a, const std::uint32_t* __restrict b,
              int n, std::uint32_t w) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
  for (; i + 4 <= n; i += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb)),
                                      8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = Lerp(a[i], b[i], w);
}

#if defined(__SSE2__)
// platform::MulDiv255 on eight 16-bit lanes holding bytes.
inline __m128i MulDiv255x8(__m128i x, __m128i a) {
  // Adding 128 and then t >> 8 divides by 255 with rounding and no division. The largest value,
  // 255 * 255 + 128 + 254 = 65407, still fits an unsigned lane.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two unpacked pixels (B, G, R, A per 64 bits) to their alpha in every lane.
inline __m128i BroadcastAlpha(__m128i p) {
  p = _mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_shufflehi_epi16(p, _MM_SHUFFLE(3, 3, 3, 3));
}

// Blends whole groups of four and returns how many pixels it did, leaving up to three at the end
// for the caller.
template <bool kFullOpacity>
int BlendRowSse2(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int n, std::uint8_t opacity) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i ff = _mm_set1_epi16(255);
  const __m128i op = _mm_set1_epi16(opacity);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (kFullOpacity) {
      // Artwork is mostly opaque inside and empty around: both need no arithmetic.
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask)) == 0xffff) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
        continue;
      }
      // The whole pixel must be zero, not just its alpha: a colour with zero alpha still adds to
      // the destination.
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i slo = _mm_unpacklo_epi8(s, zero);
    __m128i shi = _mm_unpackhi_epi8(s, zero);
    if (!kFullOpacity) {
      slo = MulDiv255x8(slo, op);
      shi = MulDiv255x8(shi, op);
    }
    const __m128i dlo = MulDiv255x8(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(ff, BroadcastAlpha(slo)));
    const __m128i dhi = MulDiv255x8(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(ff, BroadcastAlpha(shi)));
    const __m128i out = _mm_adds_epu8(_mm_packus_epi16(slo, shi), _mm_packus_epi16(dlo, dhi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
  return i;
}
#endif

}  // namespace

// The buffer is borrowed and must stay valid while drawing. A null buffer or a stride below the
// width makes the surface 0 by 0, so later draws find no visible pixel.
Painter::Painter(std::uint32_t* pixels, int width, int height, int stride)
    : pixels_(pixels), width_(std::max(0, width)), height_(std::max(0, height)), stride_(stride) {
  if (!pixels_ || stride_ < width_) width_ = height_ = 0;
  clips_.push_back(RECT{0, 0, width_, height_});
}

// Each entry lies inside the one below it, down to the surface bounds, which is what keeps row
// writes within the buffer.
void Painter::PushClip(const RECT& rect) { clips_.push_back(ui::Intersect(clips_.back(), rect)); }

void Painter::PopClip() {
  if (clips_.size() > 1) clips_.pop_back();
}

void Painter::RestoreClipDepth(std::size_t depth) {
  while (clips_.size() > std::max<std::size_t>(depth, 1)) clips_.pop_back();
}

RECT Painter::Visible(const RECT& rect) const { return ui::Intersect(rect, clips_.back()); }

void Painter::FillRect(const RECT& rect, std::uint32_t color) {
  const RECT v = Visible(rect);
  if (ui::IsEmptyRect(v)) return;
  // Only the latest zero fill is remembered, and only its visible part. Another colour forgets it,
  // even when it lands elsewhere.
  cleared_ = color == 0 ? v : RECT{};
  // A colour of four equal bytes (transparent, white) fills as bytes, which
  // the C library does several times faster than a loop of words.
  const bool bytes = color == (color & 0xff) * 0x01010101u;
  const auto n = static_cast<std::size_t>(v.right - v.left);
  for (LONG y = v.top; y < v.bottom; ++y) {
    std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + v.left;
    if (bytes)
      std::memset(row, static_cast<int>(color & 0xff), n * sizeof(std::uint32_t));
    else
      std::fill_n(row, n, color);
  }
}

void Painter::BlendRect(const RECT& rect, std::uint32_t color, std::uint8_t opacity) {
  // The opacity is folded into the colour once, which is why BlendRow is called with 255 below;
  // passing it again would fade twice.
  const std::uint32_t c = opacity == 255 ? color : platform::ScalePixel(color, opacity);
  if ((c >> 24) == 255) {
    FillRect(rect, c);
    return;
  }
  const RECT v = Visible(rect);
  if (c == 0 || ui::IsEmptyRect(v)) return;
  cleared_ = RECT{};
  blendRow_.assign(static_cast<std::size_t>(v.right - v.left), c);
  for (LONG y = v.top; y < v.bottom; ++y) {
    BlendRow(pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + v.left, blendRow_.data(), v.right - v.left, 255);
  }
}

// Answers false only for an unusable bitmap or source rectangle; a draw that is clipped away, or
// has opacity 0 in Blend mode, is a success. Copy ignores opacity, so a faded draw needs Blend.
bool Painter::DrawBitmap(const RECT& dest, const BitmapView& bitmap, const RECT& source, Mode mode,
                         std::uint8_t opacity) {
  if (!bitmap.pixels || bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kMaxBitmapSide ||
      bitmap.height > kMaxBitmapSide || bitmap.stride < bitmap.width) {
    return false;
  }
  if (ui::IsEmptyRect(source) || source.left < 0 || source.top < 0 || source.right > bitmap.width ||
      source.bottom > bitmap.height) {
    return false;
  }
  if (mode == Mode::Blend && opacity == 0) return true;
  const RECT visible = Visible(dest);
  if (ui::IsEmptyRect(visible)) return true;
  // Source-over onto full transparency leaves the source as it is.
  if (mode == Mode::Blend && opacity == 255 && ui::Contains(cleared_, visible)) mode = Mode::Copy;
  // This has to follow the test above, which still needs the old value.
  cleared_ = RECT{};

  if (RectWidth(dest) != RectWidth(source) || RectHeight(dest) != RectHeight(source)) {
    StretchBitmap(dest, visible, bitmap, source, mode, opacity);
    return true;
  }
  const int n = visible.right - visible.left;
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    // Skips as many source pixels as the clip cut from dest: with dest.left 10, visible.left 14
    // and source.left 2, the row starts at source column 6.
    const std::uint32_t* src = bitmap.pixels +
                               static_cast<std::ptrdiff_t>(source.top + (y - dest.top)) * bitmap.stride +
                               (source.left + (visible.left - dest.left));
    std::uint32_t* dst = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + visible.left;
    if (mode == Mode::Copy) {
      std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
    } else {
      BlendRow(dst, src, n, opacity);
    }
  }
  return true;
}

// Separable bilinear stretch: each source row is scaled across once into a
// cached row, and destination rows interpolate between two cached rows. Only
// the visible columns and rows are computed.
void Painter::StretchBitmap(const RECT& dest, const RECT& visible, const BitmapView& bitmap, const RECT& source,
                            Mode mode, std::uint8_t opacity) {
  const std::int64_t dw = RectWidth(dest);
  const std::int64_t dh = RectHeight(dest);
  const std::int64_t sw = RectWidth(source);
  const std::int64_t sh = RectHeight(source);
  const int vw = visible.right - visible.left;
  const std::int64_t xStep = (sw << 32) / dw;
  const std::int64_t yStep = (sh << 32) / dh;
  const bool sameWidth = dw == sw;

  if (!sameWidth) {
    columnIndex_.resize(static_cast<std::size_t>(vw));
    columnWeight_.resize(static_cast<std::size_t>(vw));
    for (int x = 0; x < vw; ++x) {
      // Columns count from dest.left, not from the clip, so a partial repaint samples the same
      // source positions as a full one.
      const Sample s = SampleAt(static_cast<std::int64_t>(visible.left) + x - dest.left, sw, xStep);
      columnIndex_[x] = s.index;
      columnWeight_[x] = static_cast<std::uint8_t>(s.weight);
    }
    for (auto& row : rowCache_) row.resize(static_cast<std::size_t>(vw));
  }
  if (mode == Mode::Blend) blendRow_.resize(static_cast<std::size_t>(vw));

  // rowCache_ outlives the call and may hold rows of another bitmap, so it counts as empty at the
  // start of each draw.
  std::int64_t cachedRow[2] = {-1, -1};
  auto scaledRow = [&](std::int32_t r) -> const std::uint32_t* {
    const std::uint32_t* src =
        bitmap.pixels + static_cast<std::ptrdiff_t>(source.top + r) * bitmap.stride + source.left;
    if (sameWidth) return src + (visible.left - dest.left);
    // Rows r and r + 1 are needed together and differ in parity, so one slot
    // per parity never evicts the partner.
    const int slot = r & 1;
    std::uint32_t* out = rowCache_[slot].data();
    if (cachedRow[slot] != r) {
      cachedRow[slot] = r;
      for (int x = 0; x < vw; ++x) {
        const std::int32_t i = columnIndex_[x];
        const std::uint32_t w = columnWeight_[x];
        // src[i + 1] is read only for a non-zero weight, which SampleAt doesn't give for the last
        // source column.
        out[x] = w ? Lerp(src[i], src[i + 1], w) : src[i];
      }
    }
    return out;
  };

  for (LONG y = visible.top; y < visible.bottom; ++y) {
    const Sample s = SampleAt(static_cast<std::int64_t>(y) - dest.top, sh, yStep);
    const std::uint32_t* row = scaledRow(s.index);
    std::uint32_t* dst = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + visible.left;
    // A non-zero weight means s.index is below sh - 1, so the next row is still inside the source.
    if (s.weight) {
      const std::uint32_t* next = scaledRow(s.index + 1);
      // Copy interpolates straight into the destination; Blend needs the row kept apart, since
      // BlendRow must still read the old destination pixels.
      std::uint32_t* out = mode == Mode::Copy ? dst : blendRow_.data();
      LerpRows(out, row, next, vw, s.weight);
      row = out;
    }
    if (mode == Mode::Copy) {
      if (row != dst) std::memcpy(dst, row, static_cast<std::size_t>(vw) * sizeof(std::uint32_t));
    } else {
      BlendRow(dst, row, vw, opacity);
    }
  }
}

std::uint32_t Painter::BlendPixel(std::uint32_t src, std::uint32_t dst, std::uint8_t opacity) {
  if (opacity != 255) src = platform::ScalePixel(src, opacity);
  const std::uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (src == 0) return dst;
  return AddSaturated(src, platform::ScalePixel(dst, 255 - sa));
}

std::uint32_t Painter::BlendPixelReference(std::uint32_t src, std::uint32_t dst, std::uint8_t opacity) {
  auto mulDiv = [](std::uint32_t x, std::uint32_t a) { return (2 * x * a + 255) / 510; };
  std::uint32_t s[4], d[4];
  for (int c = 0; c < 4; ++c) {
    s[c] = mulDiv((src >> (8 * c)) & 0xff, opacity);
    d[c] = (dst >> (8 * c)) & 0xff;
  }
  std::uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    // s[3] is the alpha after opacity was applied. Source 0x80800000 at opacity 255 over
    // 0xffffffff: alpha and red give 128 + 127 = 255, green and blue 0 + 127, so the result is
    // 0xffff7f7f.
    const std::uint32_t v = std::min<std::uint32_t>(255, s[c] + mulDiv(d[c], 255 - s[3]));
    out |= v << (8 * c);
  }
  return out;
}

void Painter::BlendRowScalar(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint8_t opacity) {
  if (opacity == 0) return;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = src[i];
    if (opacity == 255) {
      if ((s >> 24) == 255) {
        dst[i] = s;
        continue;
      }
      if (s == 0) continue;
    }
    dst[i] = BlendPixel(s, dst[i], opacity);
  }
}

void Painter::BlendRow(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint8_t opacity) {
  if (opacity == 0 || n <= 0) return;
  int done = 0;
#if defined(__SSE2__)
  done = opacity == 255 ? BlendRowSse2<true>(dst, src, n, opacity) : BlendRowSse2<false>(dst, src, n, opacity);
#endif
  // With n = 10 the vector code does 8 pixels and this call 2; without SSE2 done is 0 and it does
  // all 10.
  BlendRowScalar(dst + done, src + done, n - done, opacity);
}
