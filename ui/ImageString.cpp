#include "ui/ImageString.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

bool IsBlank(WCHAR c) { return c >= 1 && c <= 32; }

// What the C library's wcstol counts as white space before a number.
bool IsNumberSpace(WCHAR c) { return c == _T(' ') || (c >= _T('\t') && c <= _T('\r')); }

int HexDigit(WCHAR c) {
  if (c >= _T('0') && c <= _T('9')) return c - _T('0');
  if (c >= _T('a') && c <= _T('f')) return c - _T('a') + 10;
  if (c >= _T('A') && c <= _T('F')) return c - _T('A') + 10;
  return -1;
}

// Reads a decimal number like wcstol: white space, a sign, digits; saturates
// at the limits of LONG. Without digits the value is 0 and nothing is read.
LONG ReadLong(WStringView s, std::size_t& pos) {
  std::size_t p = pos;
  while (p < s.size() && IsNumberSpace(s[p])) ++p;
  bool negative = false;
  if (p < s.size() && (s[p] == _T('+') || s[p] == _T('-'))) negative = s[p++] == _T('-');
  const std::size_t digits = p;
  std::int64_t value = 0;
  for (; p < s.size() && s[p] >= _T('0') && s[p] <= _T('9'); ++p) {
    value = std::min<std::int64_t>(value * 10 + (s[p] - _T('0')), std::int64_t{1} << 32);
  }
  if (p == digits) return 0;
  pos = p;
  if (negative) value = -value;
  return static_cast<LONG>(
      std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Four numbers, each followed by exactly one separator character. A list that
// ends early leaves the remaining numbers 0.
RECT ReadRect(WStringView s) {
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
DWORD ReadColor(WStringView s) {
  std::size_t p = 0;
  if (p < s.size() && s[p] == _T('#')) ++p;
  while (p < s.size() && IsNumberSpace(s[p])) ++p;
  if (p + 2 < s.size() && s[p] == _T('0') && (s[p + 1] == _T('x') || s[p + 1] == _T('X')) && HexDigit(s[p + 2]) >= 0) {
    p += 2;
  }
  std::uint64_t value = 0;
  for (; p < s.size() && HexDigit(s[p]) >= 0; ++p) {
    value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(HexDigit(s[p])), 0xffffffffu);
  }
  return static_cast<DWORD>(value);
}

}  // namespace

std::vector<ImageDrawItem> ParseImageString(WStringView text) {
  // The kit's strings end at their first NUL.
  if (auto nul = text.find(_T('\0')); nul != WStringView::npos) text = text.substr(0, nul);

  std::vector<ImageDrawItem> items;
  ImageDrawItem current;
  current.name = CDuiString(WString(text));
  bool started = false;

  std::size_t pos = 0;
  const std::size_t end = text.size();
  while (true) {
    while (pos < end && IsBlank(text[pos])) ++pos;
    if (pos >= end) break;

    const std::size_t keyStart = pos;
    while (pos < end && text[pos] != _T('=') && text[pos] > 32) ++pos;
    const WStringView key = text.substr(keyStart, pos - keyStart);
    while (pos < end && IsBlank(text[pos])) ++pos;
    if (pos >= end || text[pos] != _T('=')) break;
    ++pos;
    while (pos < end && IsBlank(text[pos])) ++pos;
    if (pos >= end || text[pos] != _T('\'')) break;
    ++pos;
    const std::size_t close = text.find(_T('\''), pos);
    if (close == WStringView::npos) break;
    const WStringView value = text.substr(pos, close - pos);
    pos = close + 1;

    if (!value.empty()) {
      const bool namesImage = key == _T("file") || key == _T("res") || key == _T("restype");
      if (namesImage && started) items.push_back(current);
      if (key == _T("file")) {
        current.name = CDuiString(WString(value));
        started = true;
      } else if (key == _T("res")) {
        current.name = CDuiString(WString(value));
      } else if (key == _T("restype")) {
        current.resType = CDuiString(WString(value));
        started = true;
      } else if (key == _T("dest")) {
        current.dest = ReadRect(value);
        current.hasDest = true;
      } else if (key == _T("source")) {
        current.source = ReadRect(value);
      } else if (key == _T("corner")) {
        current.corner = ReadRect(value);
      } else if (key == _T("mask")) {
        current.mask = ReadColor(value);
      } else if (key == _T("fade")) {
        std::size_t p = 0;
        current.fade = static_cast<BYTE>(std::clamp<LONG>(ReadLong(value, p), 0, 255));
      } else if (key == _T("hole")) {
        current.hole = value == _T("true");
      } else if (key == _T("xtiled")) {
        current.xtiled = value == _T("true");
      } else if (key == _T("ytiled")) {
        current.ytiled = value == _T("true");
      }
    }

    // Items go on only after exactly one space with something behind it.
    if (pos + 1 < end && text[pos] == _T(' ')) {
      ++pos;
    } else {
      break;
    }
  }
  items.push_back(current);
  return items;
}
