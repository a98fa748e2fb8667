/*
 * Turns attribute text into numbers, rectangles, sizes and colours without reporting errors: bad
 * or absent text yields zeros or false. ParseDecimal does the decimal work, and its end pointer
 * lets ParseIntList step through a list.
 */
#include "ui/ValueParse.h"

#include <climits>
#include <cstdint>

namespace ui {
namespace {

bool IsSpace(WCHAR c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int HexDigit(WCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Text must not be null. With no digit found, end returns to the start of text, before any skipped
// space or sign.
int ParseDecimal(LPCWSTR text, LPCWSTR* end) {
  LPCWSTR p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') {
    if (end) *end = text;
    return 0;
  }
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Accumulation stops once past INT_MAX + 1, which prevents 64-bit overflow, while the loop
    // still consumes the remaining digits so end lands after them.
    if (value <= std::int64_t{INT_MAX} + 1) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  if (end) *end = p;
  return static_cast<int>(value);
}

bool ParseBool(LPCWSTR text) {
  return text && text[0] == 't' && text[1] == 'r' && text[2] == 'u' && text[3] == 'e' && text[4] == 0;
}

int ParseInt(LPCWSTR text) { return text ? ParseDecimal(text, nullptr) : 0; }

// Missing entries stay 0. "4,,5" with count 3 gives 4, 0, 5: the empty field parses as 0 without
// advancing, then its comma is skipped.
std::vector<int> ParseIntList(LPCWSTR text, int count) {
  std::vector<int> out(static_cast<size_t>(count), 0);
  LPCWSTR p = text ? text : _T("");
  for (int i = 0; i < count; ++i) {
    if (*p == 0) break;
    out[static_cast<size_t>(i)] = ParseDecimal(p, &p);
    if (*p == 0) break;
    ++p;  // exactly one separator
  }
  return out;
}

RECT ParseRect(LPCWSTR text) {
  auto v = ParseIntList(text, 4);
  return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ParseSize(LPCWSTR text) {
  auto v = ParseIntList(text, 2);
  return SIZE{v[0], v[1]};
}

// Stops at the first non-hex character; beyond eight digits, only the last eight remain.
DWORD ParseColor(LPCWSTR text) {
  if (!text) return 0;
  LPCWSTR p = text;
  if (*p == '#') ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  DWORD value = 0;
  for (int d; (d = HexDigit(*p)) >= 0; ++p) value = (value << 4) | static_cast<DWORD>(d);
  return value;
}

}  // namespace ui
