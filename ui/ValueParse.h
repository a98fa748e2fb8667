// Reading attribute values of layout files: booleans, integers, integer
// lists and colours. Pure functions over the attribute text.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace ui {

// True only for exactly "true".
bool ParseBool(LPCWSTR text);
// A decimal integer with an optional sign; what does not parse counts as 0.
int ParseInt(LPCWSTR text);
// count integers, each followed by exactly one separator character; numbers
// missing at the end of the text are 0.
std::vector<int> ParseIntList(LPCWSTR text, int count);
RECT ParseRect(LPCWSTR text);
SIZE ParseSize(LPCWSTR text);
// An optional "#" or "0x" and hexadecimal digits, read as 0xAARRGGBB.
DWORD ParseColor(LPCWSTR text);

// The standard signed decimal conversion: leading white space skipped,
// optional sign, digits; clamped to 32 bits. When no digit follows, the
// answer is 0 and *end is text.
int ParseDecimal(LPCWSTR text, LPCWSTR* end);

}  // namespace ui
