#include "platform/webkit/CacheRecord.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/utf.h"

namespace platform::webkit {

namespace {

// Record keys are written at the start of the file and are short; the
// start of a record holds the whole key unless an address is very long.
constexpr std::size_t kKeyReadLimit = 64 * 1024;
// The format versions WebKit has written so far are small numbers.
constexpr std::uint32_t kMaxVersion = 1000;
constexpr std::uint32_t kNullString = 0xFFFFFFFFu;

class Reader {
 public:
  Reader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  bool U32(std::uint32_t* value) {
    if (size_ - position_ < 4) return false;
    *value = static_cast<std::uint32_t>(bytes_[position_]) | static_cast<std::uint32_t>(bytes_[position_ + 1]) << 8 |
             static_cast<std::uint32_t>(bytes_[position_ + 2]) << 16 |
             static_cast<std::uint32_t>(bytes_[position_ + 3]) << 24;
    position_ += 4;
    return true;
  }

  // A string: its length (all ones for the null string), then a byte that
  // says whether the characters are Latin-1 bytes or UTF-16 units.
  bool String(std::string* text) {
    std::uint32_t length = 0;
    if (!U32(&length)) return false;
    text->clear();
    if (length == kNullString) return true;
    if (position_ >= size_) return false;
    const bool latin1 = bytes_[position_++] != 0;
    const std::size_t bytes = latin1 ? length : static_cast<std::size_t>(length) * 2;
    if (size_ - position_ < bytes) return false;
    if (latin1) {
      std::u16string wide(bytes_ + position_, bytes_ + position_ + length);
      *text = Utf16ToUtf8(wide);
    } else {
      std::u16string wide(length, u'\0');
      for (std::uint32_t i = 0; i < length; ++i)
        wide[i] = static_cast<char16_t>(bytes_[position_ + 2 * i] | bytes_[position_ + 2 * i + 1] << 8);
      *text = Utf16ToUtf8(wide);
    }
    position_ += bytes;
    return true;
  }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<std::string> CacheRecordUrl(const unsigned char* bytes, std::size_t size) {
  Reader reader(bytes, size);
  std::uint32_t version = 0;
  std::string partition, type, identifier;
  if (!reader.U32(&version) || version == 0 || version > kMaxVersion) return std::nullopt;
  if (!reader.String(&partition) || !reader.String(&type) || !reader.String(&identifier)) return std::nullopt;
  if (type.empty() || identifier.empty()) return std::nullopt;
  return identifier;
}

std::optional<std::string> CacheRecordUrl(const std::filesystem::path& record) {
  std::ifstream in(record, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes(kKeyReadLimit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return CacheRecordUrl(bytes.data(), static_cast<std::size_t>(in.gcount()));
}

bool IsCacheRecordName(const std::string& name) {
  if (name.size() != 40) return false;
  for (char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace platform::webkit
