#include "ui/ImageString.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

// What the C library's wcstol counts as white space before a number.
bool IsNumberSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads a decimal number like wcstol: white space, a sign, digits; saturates
// at the limits of LONG. Without digits the value is 0 and nothing is read.
LONG ReadLong(std::u16string_view s, std::size_t& pos) {
  std::size_t p = pos;
  while (p < s.size() && IsNumberSpace(s[p])) ++p;
  bool negative = false;
  if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) negative = s[p++] == u'-';
  const std::size_t digits = p;
  std::int64_t value = 0;
  for (; p < s.size() && s[p] >= u'0' && s[p] <= u'9'; ++p) {
    value = std::min<std::int64_t>(value * 10 + (s[p] - u'0'), std::int64_t{1} << 32);
  }
  if (p == digits) return 0;
  pos = p;
  if (negative) value = -value;
  return static_cast<LONG>(
      std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Four numbers, each followed by exactly one separator character. A list that
// ends early leaves the remaining numbers 0.
RECT ReadRect(std::u16string_view s) {
  LONG v[4] = {0, 0, 0, 0};
  std::size_t pos = 0;
  for (LONG& n : v) {
    if (pos >= s.size()) break;
    n = ReadLong(s, pos);
    ++pos;
  }
  return RECT{v[0], v[1], v[2], v[3]};
}

// An optional "#", then hexadecimal with an optional "0x", read as
// 0xAARRGGBB; values past 32 bits saturate as wcstoul does.
DWORD ReadColor(std::u16string_view s) {
  std::size_t p = 0;
  if (p < s.size() && s[p] == u'#') ++p;
  while (p < s.size() && IsNumberSpace(s[p])) ++p;
  if (p + 2 < s.size() && s[p] == u'0' && (s[p + 1] == u'x' || s[p + 1] == u'X') && HexDigit(s[p + 2]) >= 0) {
    p += 2;
  }
  std::uint64_t value = 0;
  for (; p < s.size() && HexDigit(s[p]) >= 0; ++p) {
    value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(HexDigit(s[p])), 0xffffffffu);
  }
  return static_cast<DWORD>(value);
}

}  // namespace

std::vector<ImageDrawItem> ParseImageString(std::u16string_view text) {
  // The kit's strings end at their first NUL.
  if (auto nul = text.find(u'\0'); nul != std::u16string_view::npos) text = text.substr(0, nul);

  std::vector<ImageDrawItem> items;
  ImageDrawItem current;
  current.name = CDuiString(std::u16string(text));
  bool started = false;

  std::size_t pos = 0;
  const std::size_t end = text.size();
  while (true) {
    while (pos < end && IsBlank(text[pos])) ++pos;
    if (pos >= end) break;

    const std::size_t keyStart = pos;
    while (pos < end && text[pos] != u'=' && text[pos] > 32) ++pos;
    const std::u16string_view key = text.substr(keyStart, pos - keyStart);
    while (pos < end && IsBlank(text[pos])) ++pos;
    if (pos >= end || text[pos] != u'=') break;
    ++pos;
    while (pos < end && IsBlank(text[pos])) ++pos;
    if (pos >= end || text[pos] != u'\'') break;
    ++pos;
    const std::size_t close = text.find(u'\'', pos);
    if (close == std::u16string_view::npos) break;
    const std::u16string_view value = text.substr(pos, close - pos);
    pos = close + 1;

    if (!value.empty()) {
      const bool namesImage = key == u"file" || key == u"res" || key == u"restype";
      if (namesImage && started) items.push_back(current);
      if (key == u"file") {
        current.name = CDuiString(std::u16string(value));
        started = true;
      } else if (key == u"res") {
        current.name = CDuiString(std::u16string(value));
      } else if (key == u"restype") {
        current.resType = CDuiString(std::u16string(value));
        started = true;
      } else if (key == u"dest") {
        current.dest = ReadRect(value);
        current.hasDest = true;
      } else if (key == u"source") {
        current.source = ReadRect(value);
      } else if (key == u"corner") {
        current.corner = ReadRect(value);
      } else if (key == u"mask") {
        current.mask = ReadColor(value);
      } else if (key == u"fade") {
        std::size_t p = 0;
        current.fade = static_cast<BYTE>(std::clamp<LONG>(ReadLong(value, p), 0, 255));
      } else if (key == u"hole") {
        current.hole = value == u"true";
      } else if (key == u"xtiled") {
        current.xtiled = value == u"true";
      } else if (key == u"ytiled") {
        current.ytiled = value == u"true";
      }
    }

    // Items go on only after exactly one space with something behind it.
    if (pos + 1 < end && text[pos] == u' ') {
      ++pos;
    } else {
      break;
    }
  }
  items.push_back(current);
  return items;
}
