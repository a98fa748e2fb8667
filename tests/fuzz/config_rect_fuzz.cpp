// Feeds arbitrary UTF-16 text to the configuration's number rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "config/ClientConfig.h"

namespace {

// The same rule over the C library's strtol, on a narrow copy in which every
// non-ASCII unit becomes a character that is neither space nor digit.
void ReferenceNumbers(const WCHAR* text, long* out, int count) {
  std::string narrow;
  for (const WCHAR* p = text; *p; ++p) narrow += *p < 0x80 ? static_cast<char>(*p) : '\x01';
  const char* pos = narrow.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    long value = std::strtol(pos, &end, 10);
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    out[i] = value;
    pos = end;
    if (*pos) ++pos;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes are taken as UTF-16 code units in an exactly sized buffer, so
  // that any read past the terminating NUL is caught.
  const size_t units = size / 2;
  auto text = std::make_unique<WCHAR[]>(units + 1);
  std::memcpy(text.get(), data, units * sizeof(WCHAR));
  text[units] = 0;

  const RECT rect = ParseConfigRect(text.get());
  const SIZE frame = ParseConfigSize(text.get());
  // Both read the same numbers from the front of the text.
  if (rect.left != frame.cx || rect.top != frame.cy) std::abort();
  long expected[4];
  ReferenceNumbers(text.get(), expected, 4);
  if (rect.left != expected[0] || rect.top != expected[1] || rect.right != expected[2] || rect.bottom != expected[3])
    std::abort();

  ResetClientConfig();
  ApplyConfigEntry(u"loginWebRect", text.get());
  ApplyConfigEntry(u"loginFrameSize", text.get());
  // What is stored is what was read when it is in bounds, else the default.
  const ClientConfig& config = GetClientConfig();
  const RECT storedRect = IsConfigRectInBounds(rect) ? rect : RECT{};
  const SIZE storedFrame = IsConfigSizeInBounds(frame) ? frame : SIZE{};
  if (std::memcmp(&config.loginWebRect, &storedRect, sizeof storedRect) != 0) std::abort();
  if (config.loginFrameSize.cx != storedFrame.cx || config.loginFrameSize.cy != storedFrame.cy) std::abort();
  // The bounds themselves: nothing stored lies outside 0..kMaxConfigPixels.
  for (LONG v : {config.loginWebRect.left, config.loginWebRect.top, config.loginWebRect.right,
                 config.loginWebRect.bottom, config.loginFrameSize.cx, config.loginFrameSize.cy})
    if (v < 0 || v > kMaxConfigPixels) std::abort();
  if (config.loginWebRect.right < config.loginWebRect.left || config.loginWebRect.bottom < config.loginWebRect.top)
    std::abort();
  return 0;
}
