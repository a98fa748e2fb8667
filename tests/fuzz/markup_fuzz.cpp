// Feeds arbitrary bytes to the markup reader and walks every node it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/Markup.h"

namespace {

// Touches every character so that a dangling or unterminated text shows up.
size_t Touch(LPCWSTR text) {
  if (!text) std::abort();
  return std::u16string_view(text).size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMarkup markup;
  const bool loaded = markup.LoadFromMem(data, size);
  if (loaded != markup.IsValid()) std::abort();
  if (!loaded && markup.GetRoot().IsValid()) std::abort();

  // Pre-order walk without recursion: down to the first child, else to the
  // next sibling of the nearest ancestor that has one.
  size_t total = 0;
  CMarkupNode node = markup.GetRoot();
  while (node.IsValid()) {
    total += Touch(node.GetName());
    const int count = node.GetAttributeCount();
    if (count < 0 || count > CMarkup::kMaxAttributes || node.HasAttributes() != (count > 0)) std::abort();
    for (int i = 0; i < count; ++i) {
      total += Touch(node.GetAttributeName(i)) + Touch(node.GetAttributeValue(i));
      if (!node.HasAttribute(node.GetAttributeName(i))) std::abort();
    }
    if (node.GetAttributeName(count) != nullptr) std::abort();
    if (node.GetChild(node.GetName()).IsValid() && !node.HasChildren()) std::abort();

    CMarkupNode child = node.GetChild();
    if (child.IsValid() != node.HasChildren()) std::abort();
    if (child.IsValid()) {
      node = child;
      continue;
    }
    while (node.IsValid() && !node.GetSibling().IsValid()) node = node.GetParent();
    if (node.IsValid()) node = node.GetSibling();
  }
  return total == static_cast<size_t>(-1);
}
