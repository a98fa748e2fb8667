// Opens arbitrary bytes as a skin package, then looks up and reads every
// member the way windows do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/SkinPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CSkinPackage package;
  if (!package.Open(data, size)) {
    if (package.IsOpen() || package.GetCount() != 0) __builtin_trap();
    return 0;
  }
  std::vector<unsigned char> out;
  for (int i = 0; i < package.GetCount(); ++i) {
    const std::string_view stored = package.GetName(i);
    std::u16string name;
    bool plain = stored.size() < CSkinPackage::kMaxNameLength;
    for (char c : stored) {
      const auto u = static_cast<unsigned char>(c);
      plain = plain && u != 0 && u < 0x80 && c != '\\';
      name += static_cast<char16_t>(u);
    }
    // A plain ASCII name finds its own member or one before it.
    const int found = package.Find(name.c_str());
    if (plain && (found < 0 || found > i)) __builtin_trap();

    if (package.Read(i, out, 1 << 20) && out.size() != package.GetSize(i)) __builtin_trap();
    if (package.ReadLayout(name.c_str(), out) && (out.empty() || out.size() > CSkinPackage::kMaxLayoutSize))
      __builtin_trap();
    package.ReadFile(name.c_str(), out);
  }
  return 0;
}
