// Arbitrary bytes, read as UTF-8 and as UTF-16 units, through every
// conversion: replacements never leave an unpaired surrogate or invalid
// UTF-8 behind, valid text survives both ways, and file names keep their
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Kernel.h"
#include "platform/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::u16string text = platform::Utf8ToUtf16(bytes);
  if (!platform::IsValidUtf16(text)) std::abort();
  if (text.size() > bytes.size()) std::abort();
  if ((platform::Utf16ToUtf8(text) == bytes) != platform::IsValidUtf8(bytes)) std::abort();
  if (platform::core::PathFromUtf16(platform::core::Utf16FromPath(bytes)) != bytes) std::abort();

  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const std::string utf8 = platform::Utf16ToUtf8(units);
  if (!platform::IsValidUtf8(utf8)) std::abort();
  if ((platform::Utf8ToUtf16(utf8) == units) != platform::IsValidUtf16(units)) std::abort();
  return 0;
}
