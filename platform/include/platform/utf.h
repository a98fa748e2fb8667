// UTF-8 and UTF-16, converted in one place for every layer and tool.
//
// A conversion never fails. Each maximal invalid subsequence of UTF-8 (a
// byte that cannot start a sequence, or the start of a sequence up to the
// byte that cannot continue it: overlong forms, encoded surrogates, values
// past U+10FFFF, cut-off sequences) becomes one U+FFFD, the practice the
// Unicode standard recommends and browsers follow; so does each unpaired
// surrogate of UTF-16. Valid text converts both ways without loss.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One code point read from a text: its value (U+FFFD when the units read do
// not form one) and how many units were read (at least one).
struct DecodedCodePoint {
  char32_t value;
  std::size_t length;
  bool valid;
};

// The code point that starts at in[at]; an invalid one spans its maximal
// invalid subsequence.
constexpr DecodedCodePoint NextUtf8(std::string_view in, std::size_t at) {
  const auto lead = static_cast<unsigned char>(in[at]);
  if (lead < 0x80) return {lead, 1, true};
  // The number of continuation bytes and the range the first of them must
  // fall in; the narrower ranges exclude overlong forms, surrogates and code
  // points above U+10FFFF.
  std::size_t count = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {kReplacementCharacter, 1, false};
  }
  std::size_t length = 1;
  for (; length <= count && at + length < in.size(); ++length) {
    const auto next = static_cast<unsigned char>(in[at + length]);
    if (next < lo || next > hi) return {kReplacementCharacter, length, false};
    value = (value << 6) | (next & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  if (length <= count) return {kReplacementCharacter, length, false};
  return {value, length, true};
}

// The code point that starts at in[at]: a surrogate pair, or one unit; an
// unpaired surrogate is invalid.
constexpr DecodedCodePoint NextUtf16(WStringView in, std::size_t at) {
  const char32_t unit = in[at];
  if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < in.size() && in[at + 1] >= 0xDC00 && in[at + 1] <= 0xDFFF)
    return {0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(in[at + 1]) - 0xDC00), 2, true};
  if (unit >= 0xD800 && unit <= 0xDFFF) return {kReplacementCharacter, 1, false};
  return {unit, 1, true};
}

// Appends a code point (not a surrogate, at most U+10FFFF).
inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline void AppendUtf16(WString& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<WCHAR>(cp);
    return;
  }
  cp -= 0x10000;
  out += static_cast<WCHAR>(0xD800 + (cp >> 10));
  out += static_cast<WCHAR>(0xDC00 + (cp & 0x3FF));
}

// Reads the text code point by code point, with NextUtf8 or NextUtf16,
// handing each to visit until visit answers false; answers whether it read
// to the end.
template <class Text, class Visit>
constexpr bool ForEachCodePoint(Text in, DecodedCodePoint (*next)(Text, std::size_t), Visit visit) {
  for (std::size_t i = 0; i < in.size();) {
    const DecodedCodePoint c = next(in, i);
    if (!visit(c)) return false;
    i += c.length;
  }
  return true;
}

inline WString Utf8ToUtf16(std::string_view in) {
  WString out;
  out.reserve(in.size());
  ForEachCodePoint(in, NextUtf8, [&out](DecodedCodePoint c) {
    AppendUtf16(out, c.value);
    return true;
  });
  return out;
}

inline std::string Utf16ToUtf8(WStringView in) {
  std::string out;
  out.reserve(in.size());
  ForEachCodePoint(in, NextUtf16, [&out](DecodedCodePoint c) {
    AppendUtf8(out, c.value);
    return true;
  });
  return out;
}

inline std::string Utf16ToUtf8(const WCHAR* s) { return s ? Utf16ToUtf8(WStringView(s)) : std::string(); }

// Whether the bytes are UTF-8 throughout, for readers that refuse anything
// else rather than replace it.
constexpr bool IsValidUtf8(std::string_view in) {
  return ForEachCodePoint(in, NextUtf8, [](DecodedCodePoint c) { return c.valid; });
}

// Whether every surrogate of the text is paired.
constexpr bool IsValidUtf16(WStringView in) {
  return ForEachCodePoint(in, NextUtf16, [](DecodedCodePoint c) { return c.valid; });
}

}  // namespace platform
