// Fonts and text drawing with pango and cairo. Faces the system asks for by
// their Windows names ("微软雅黑", "新宋体") are usually missing here;
// fontconfig substitutes them, and every face is followed by a generic family
// so that Chinese text always finds a CJK font.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/GdiObjects.h"
#include "platform/core/RectMath.h"
#include "platform/utf.h"

namespace platform::core {
namespace {

// The default GUI font: what Windows calls DEFAULT_GUI_FONT, 12 pixels of
// character height on a Chinese system.
constexpr char16_t kDefaultFace[] = u"sans-serif";
constexpr LONG kDefaultCharacterHeight = 12;
// A height from a layout is taken up to what a screen can show; beyond it the
// engines' sizes overflow and their fonts fail.
constexpr double kMaxCharacterHeight = 16384;
constexpr BYTE kDefaultCharset = 1;
// SetBkColor is not part of the subset, so an opaque background is always a
// new DC's background colour, white.
constexpr double kBackground = 1.0;

// Text is Chinese first: the language steers fontconfig to Simplified
// Chinese glyph forms and to a CJK font for the whole line.
constexpr char kLanguage[] = "zh-cn";

PangoContext* TextContext() {
  struct Holder {
    PangoContext* context;
    Holder() {
      context = pango_font_map_create_context(pango_cairo_font_map_get_default());
      cairo_font_options_t* options = cairo_font_options_create();
      // Grey-scale coverage: sub-pixel colour fringes would show on the
      // transparent parts of a layered window.
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
      pango_cairo_context_set_font_options(context, options);
      cairo_font_options_destroy(options);
      pango_cairo_context_set_resolution(context, 96);
      pango_context_set_language(context, pango_language_from_string(kLanguage));
    }
    ~Holder() { g_object_unref(context); }
  };
  thread_local Holder holder;
  return holder.context;
}

bool SameAscii(std::u16string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != static_cast<unsigned char>(y)) return false;
  }
  return i == a.size() && b[i] == 0;
}

// The generic family that stands in for a Windows face when fontconfig does
// not have it.
const char* GenericFamily(std::u16string_view face) {
  static const char16_t* const kSerif[] = {u"宋体", u"新宋体", u"仿宋", u"楷体"};
  for (const char16_t* name : kSerif)
    if (face == name) return "serif";
  for (const char* name : {"SimSun", "NSimSun", "FangSong", "KaiTi", "Times New Roman"})
    if (SameAscii(face, name)) return "serif";
  for (const char* name : {"Courier New", "Consolas", "Lucida Console"})
    if (SameAscii(face, name)) return "monospace";
  return "sans-serif";
}

class Font final : public GdiObject {
 public:
  explicit Font(const LOGFONTW& logFont) : GdiObject(Kind::kFont), logFont(logFont) {
    size_t n = 0;
    while (n < LF_FACESIZE && logFont.lfFaceName[n]) ++n;
    std::u16string_view face(logFont.lfFaceName, n);
    // A comma would split the face into two in pango's family list.
    std::string family = platform::Utf16ToUtf8(face);
    family.erase(std::remove(family.begin(), family.end(), ','), family.end());
    family += family.empty() ? GenericFamily(face) : std::string(",") + GenericFamily(face);

    description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    const int weight = logFont.lfWeight == 0 ? FW_NORMAL : std::clamp<int>(logFont.lfWeight, 100, 1000);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(description, logFont.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    // Negative heights are the character (em) height, positive ones the cell
    // height, which is found by scaling the cell of a reference size.
    double em = kDefaultCharacterHeight;
    if (logFont.lfHeight < 0) {
      em = -static_cast<double>(logFont.lfHeight);
    } else if (logFont.lfHeight > 0) {
      constexpr double kReference = 100;
      pango_font_description_set_absolute_size(description, kReference * PANGO_SCALE);
      PangoFontMetrics* metrics = pango_context_get_metrics(TextContext(), description, nullptr);
      const double cell =
          (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) / double(PANGO_SCALE);
      pango_font_metrics_unref(metrics);
      em = cell > 0 ? logFont.lfHeight * kReference / cell : logFont.lfHeight;
    }
    characterHeight = std::clamp(em, 1.0, kMaxCharacterHeight);
    pango_font_description_set_absolute_size(description, characterHeight * PANGO_SCALE);
  }

  ~Font() override { pango_font_description_free(description); }

  int Describe(int size, void* out) const override {
    if (out == nullptr) return sizeof(LOGFONTW);
    const int n = std::min<int>(size, sizeof(LOGFONTW));
    if (n <= 0) return 0;
    std::memcpy(out, &logFont, n);
    return n;
  }

  const TEXTMETRICW& Metrics() {
    if (!hasMetrics) {
      PangoContext* context = TextContext();
      PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
      tm = TEXTMETRICW{};
      tm.tmAscent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics));
      tm.tmDescent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics));
      tm.tmHeight = tm.tmAscent + tm.tmDescent;
      tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(characterHeight)));
      tm.tmExternalLeading = 0;
      tm.tmAveCharWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics));
      pango_font_metrics_unref(metrics);
      tm.tmMaxCharWidth = tm.tmAveCharWidth;
      if (PangoFont* font = pango_context_load_font(context, description)) {
        if (cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font))) {
          cairo_font_extents_t extents;
          cairo_scaled_font_extents(scaled, &extents);
          tm.tmMaxCharWidth = std::max<LONG>(tm.tmAveCharWidth, static_cast<LONG>(std::ceil(extents.max_x_advance)));
        }
        g_object_unref(font);
      }
      tm.tmWeight = pango_font_description_get_weight(description);
      hasMetrics = true;
    }
    return tm;
  }

  LOGFONTW logFont;
  PangoFontDescription* description = nullptr;
  double characterHeight = kDefaultCharacterHeight;

 private:
  bool hasMetrics = false;
  TEXTMETRICW tm{};
};

Font* FindFont(HGDIOBJ handle) {
  GdiObject* object = FindGdiObject(handle);
  return object && object->kind == GdiObject::Kind::kFont ? static_cast<Font*>(object) : nullptr;
}

Font* DcFont(const DeviceContext& dc) {
  Font* font = FindFont(dc.font);
  return font ? font : FindFont(DefaultGuiFont());
}

struct Markup {
  std::u16string text;
  std::vector<std::pair<size_t, size_t>> underlined;  // UTF-16 ranges
};

// Without DT_NOPREFIX, "&x" draws x underlined and "&&" draws one "&".
Markup ApplyPrefixes(std::u16string_view in, bool noPrefix) {
  Markup out;
  if (noPrefix) {
    out.text = in;
    return out;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != u'&') {
      out.text += in[i];
      continue;
    }
    if (++i >= in.size()) break;
    const size_t start = out.text.size();
    out.text += in[i];
    if (in[i] == u'&') continue;
    if (in[i] >= 0xD800 && in[i] <= 0xDBFF && i + 1 < in.size()) out.text += in[++i];
    out.underlined.emplace_back(start, out.text.size());
  }
  return out;
}

PangoLayout* MakeLayout(const Font& font, const Markup& markup, UINT format) {
  PangoLayout* layout = pango_layout_new(TextContext());
  pango_layout_set_font_description(layout, font.description);
  pango_layout_set_single_paragraph_mode(layout, (format & DT_SINGLELINE) != 0);
  const std::string utf8 = platform::Utf16ToUtf8(markup.text);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));

  PangoAttrList* attributes = pango_attr_list_new();
  if (font.logFont.lfUnderline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.logFont.lfStrikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
  for (const auto& [from, to] : markup.underlined) {
    PangoAttribute* attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    attribute->start_index = static_cast<guint>(platform::Utf16ToUtf8(markup.text.substr(0, from)).size());
    attribute->end_index = static_cast<guint>(platform::Utf16ToUtf8(markup.text.substr(0, to)).size());
    pango_attr_list_insert(attributes, attribute);
  }
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  return layout;
}

// Draws the layout's lines into area of the target: a cairo surface over a
// copy of that area, copied back afterwards, serves top-down and bottom-up
// pixels alike.
void Paint(const PixelTarget& target, const RECT& area, PangoLayout* layout, int top, const RECT& rect, UINT format,
           COLORREF color, bool opaqueBackground) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * width], target.Row(area.top + y) + area.left, width * 4);

  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_surface_set_device_offset(surface, -area.left, -area.top);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, area.left, area.top, width, height);
  cairo_clip(cr);

  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle lineBox;
    pango_layout_iter_get_line_extents(iter, nullptr, &lineBox);
    PangoRectangle logical;
    pango_layout_line_get_pixel_extents(line, nullptr, &logical);
    int x = rect.left;
    if (format & DT_CENTER) {
      x = rect.left + (rect.right - rect.left - logical.width) / 2;
    } else if (format & DT_RIGHT) {
      x = rect.right - logical.width;
    }
    const double baseline = top + pango_layout_iter_get_baseline(iter) / double(PANGO_SCALE);
    if (opaqueBackground) {
      cairo_set_source_rgb(cr, kBackground, kBackground, kBackground);
      cairo_rectangle(cr, x, top + PANGO_PIXELS_FLOOR(lineBox.y), logical.width, PANGO_PIXELS_CEIL(lineBox.height));
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
    cairo_move_to(cr, x - logical.x, baseline);
    pango_cairo_show_layout_line(cr, line);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);

  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  for (int y = 0; y < height; ++y)
    std::memcpy(target.Row(area.top + y) + area.left, &pixels[static_cast<size_t>(y) * width], width * 4);
}

}  // namespace

HGDIOBJ DefaultGuiFont() {
  static HGDIOBJ stock = [] {
    LOGFONTW logFont{};
    logFont.lfHeight = -kDefaultCharacterHeight;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = kDefaultCharset;
    std::char_traits<char16_t>::copy(logFont.lfFaceName, kDefaultFace, std::char_traits<char16_t>::length(kDefaultFace));
    auto font = std::make_unique<Font>(logFont);
    font->stock = true;
    return InsertGdiObject(std::move(font));
  }();
  return stock;
}

}  // namespace platform::core

using namespace platform::core;

HGDIOBJ GetStockObject(int index) { return index == DEFAULT_GUI_FONT ? DefaultGuiFont() : nullptr; }

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return InsertGdiObject(std::make_unique<Font>(*font));
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
  DeviceContext* dc = FindDc(hdc);
  if (dc == nullptr || metrics == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *metrics = DcFont(*dc)->Metrics();
  return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  constexpr COLORREF kInvalidColor = 0xFFFFFFFF;
  DeviceContext* dc = FindDc(hdc);
  if (dc == nullptr) return kInvalidColor;
  return std::exchange(dc->textColor, color & 0x00FFFFFF);
}

int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = FindDc(hdc);
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->bkMode, mode);
}

// Lines break only at line breaks in the text, as without DT_WORDBREAK; the
// vertical placements apply to single lines, as on Windows. The text's own
// pixels are opaque where the glyphs cover them fully, and the edges carry
// grey-scale coverage as alpha.
int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format) {
  DeviceContext* dc = FindDc(hdc);
  if (dc == nullptr || text == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t length = count < 0 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(count);
  const Markup markup = ApplyPrefixes(std::u16string_view(text, length), (format & DT_NOPREFIX) != 0);
  Font* font = DcFont(*dc);
  PangoLayout* layout = MakeLayout(*font, markup, format);

  PangoRectangle extents;
  pango_layout_get_pixel_extents(layout, nullptr, &extents);
  if (format & DT_CALCRECT) {
    rect->right = rect->left + extents.width;
    rect->bottom = rect->top + extents.height;
    g_object_unref(layout);
    return extents.height;
  }
  const int rectWidth = rect->right - rect->left;
  if ((format & DT_END_ELLIPSIS) && rectWidth > 0 && extents.width > rectWidth) {
    pango_layout_set_width(layout, rectWidth * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_get_pixel_extents(layout, nullptr, &extents);
  }

  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      top = rect->top + (rect->bottom - rect->top - extents.height) / 2;
    } else if (format & DT_BOTTOM) {
      top = rect->bottom - extents.height;
    }
  }

  PixelTarget target;
  if (DcPixels(*dc, &target)) {
    RECT area = DcDrawableArea(*dc, target);
    if (!(format & DT_NOCLIP)) area = Intersect(area, *rect);
    if (!IsEmpty(area)) {
      for (const RECT& band : DcDrawableBands(*dc, area))
        Paint(target, band, layout, top, *rect, format, dc->textColor, dc->bkMode == OPAQUE);
      DcPixelsChanged(*dc, area);
    }
  }
  g_object_unref(layout);
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top + extents.height - rect->top;
  return extents.height;
}

// Fontconfig keeps caches for the life of the process behind offset-encoded
// pointers that LeakSanitizer cannot follow, so it would report them as
// leaks. Only sanitizer builds ever call this.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
