/*
 * Decodes a menu resource in one forward pass, with ReadItems calling itself for each popup. All
 * levels share one Reader, whose bounds checks turn truncated input into a failure, and one item
 * count, so the limit covers the whole tree. A failure at any depth discards everything read so
 * far.
 */
#include "platform/core/MenuTemplate.h"

namespace platform::core {
namespace {

constexpr WORD kKnownFlags =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_END | MF_HELP;

class Reader {
 public:
  Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  bool Word(WORD* out) {
    // The position never passes the size, so this subtraction cannot wrap, whereas adding to the
    // position could overflow in Skip.
    if (size_ - at_ < 2) return false;
    *out = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }

  bool Text(std::u16string* out) {
    for (WORD c; Word(&c);) {
      if (c == 0) return true;
      out->push_back(static_cast<char16_t>(c));
    }
    return false;
  }

  bool Skip(std::size_t bytes) {
    if (size_ - at_ < bytes) return false;
    at_ += bytes;
    return true;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// One level of items, up to and including the one marked MF_END.
bool ReadItems(Reader& in, int depth, std::size_t* count, std::vector<MenuTemplateItem>* out) {
  if (depth > kMaxMenuDepth) return false;
  for (;;) {
    if (++*count > kMaxMenuItems) return false;
    MenuTemplateItem item;
    WORD flags;
    if (!in.Word(&flags) || (flags & ~kKnownFlags) != 0) return false;
    // MF_END has the same value as MF_HILITE, so it must not stay in the stored flags.
    item.flags = static_cast<WORD>(flags & ~MF_END);
    if (!(flags & MF_POPUP) && !in.Word(&item.id)) return false;
    if (!in.Text(&item.text)) return false;
    if ((flags & MF_POPUP) && !ReadItems(in, depth + 1, count, &item.items)) return false;
    out->push_back(std::move(item));
    if (flags & MF_END) return true;
  }
}

}  // namespace

std::optional<std::vector<MenuTemplateItem>> ParseMenuTemplate(const unsigned char* data, std::size_t size) {
  if (data == nullptr) return std::nullopt;
  Reader in(data, size);
  WORD version, offset;
  // The offset counts from the end of the four header bytes: 0 starts the items at byte 4, 2 at
  // byte 6.
  if (!in.Word(&version) || !in.Word(&offset) || version != 0 || !in.Skip(offset)) return std::nullopt;
  std::vector<MenuTemplateItem> items;
  std::size_t count = 0;
  if (!ReadItems(in, 0, &count, &items)) return std::nullopt;
  return items;
}

}  // namespace platform::core
