#include "ui/SkinPackage.h"

#include <zlib.h>

#include <algorithm>

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kMaxCommentSize = 0xFFFF;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kFlagEncrypted = 0x0001;

// A deflate stream cannot expand by more than this factor: at best every two
// bits code a 258-byte match. A member that claims more is corrupt, and the
// check keeps a tiny archive from making us allocate its claimed size.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool CSkinPackage::Open(std::vector<unsigned char> bytes) {
  Close();
  m_data = std::move(bytes);
  return OpenBytes(m_data.data(), m_data.size());
}

bool CSkinPackage::OpenInPlace(const void* data, size_t size) {
  Close();
  return data && OpenBytes(static_cast<const unsigned char*>(data), size);
}

bool CSkinPackage::OpenBytes(const unsigned char* data, size_t size) {
  m_bytes = data;
  m_size = size;
  if (!ReadCentralDirectory()) {
    Close();
    return false;
  }
  m_bOpen = true;
  return true;
}

bool CSkinPackage::Open(const void* data, size_t size) {
  if (!data && size != 0) {
    Close();
    return false;
  }
  const auto* p = static_cast<const unsigned char*>(data);
  return Open(std::vector<unsigned char>(p, p + size));
}

void CSkinPackage::Close() {
  m_data.clear();
  m_data.shrink_to_fit();
  m_bytes = nullptr;
  m_size = 0;
  m_entries.clear();
  m_bOpen = false;
}

bool CSkinPackage::ReadCentralDirectory() {
  const size_t size = m_size;
  if (size < kEndOfDirectorySize) return false;
  const unsigned char* base = m_bytes;

  // The end record sits at the very end unless an archive comment follows it,
  // so it is searched backwards over at most the largest possible comment. A
  // signature that turns up inside a comment fails the checks below and the
  // search goes on.
  const size_t last = size - kEndOfDirectorySize;
  const size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  for (size_t pos = last + 1; pos-- > first;) {
    const unsigned char* eocd = base + pos;
    if (Get32(eocd) != kEndOfDirectorySignature) continue;
    const std::uint16_t diskNumber = Get16(eocd + 4);
    const std::uint16_t directoryDisk = Get16(eocd + 6);
    const std::uint16_t entriesOnDisk = Get16(eocd + 8);
    const std::uint16_t entryCount = Get16(eocd + 10);
    const std::uint32_t directorySize = Get32(eocd + 12);
    const std::uint32_t directoryOffset = Get32(eocd + 16);
    const std::uint16_t commentSize = Get16(eocd + 20);
    if (pos + kEndOfDirectorySize + commentSize > size) continue;
    // Archives split over several disks are not ours to read.
    if (diskNumber != 0 || directoryDisk != 0 || entriesOnDisk != entryCount) continue;
    if (static_cast<std::uint64_t>(directoryOffset) + directorySize > pos) continue;

    std::vector<Entry> entries;
    entries.reserve(entryCount);
    size_t p = directoryOffset;
    const size_t end = static_cast<size_t>(directoryOffset) + directorySize;
    bool ok = true;
    for (unsigned i = 0; i < entryCount; ++i) {
      if (end - p < kCentralHeaderSize || Get32(base + p) != kCentralHeaderSignature) {
        ok = false;
        break;
      }
      const unsigned char* h = base + p;
      const size_t nameSize = Get16(h + 28);
      const size_t extraSize = Get16(h + 30);
      const size_t entryCommentSize = Get16(h + 32);
      const size_t recordSize = kCentralHeaderSize + nameSize + extraSize + entryCommentSize;
      if (end - p < recordSize) {
        ok = false;
        break;
      }
      Entry e;
      e.flags = Get16(h + 8);
      e.method = Get16(h + 10);
      e.crc = Get32(h + 16);
      e.compressedSize = Get32(h + 20);
      e.size = Get32(h + 24);
      e.localHeaderOffset = Get32(h + 42);
      e.name.assign(reinterpret_cast<const char*>(h + kCentralHeaderSize), nameSize);
      entries.push_back(std::move(e));
      p += recordSize;
    }
    if (!ok) continue;
    m_entries = std::move(entries);
    return true;
  }
  return false;
}

std::string_view CSkinPackage::GetName(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return m_entries[static_cast<size_t>(index)].name;
}

size_t CSkinPackage::GetSize(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return m_entries[static_cast<size_t>(index)].size;
}

int CSkinPackage::Find(LPCWSTR name) const {
  if (!m_bOpen || !name) return -1;
  const size_t length = std::char_traits<WCHAR>::length(name);
  if (length >= kMaxNameLength) return -1;

  // The names in the package are ASCII. A character outside ASCII has no
  // faithful single-byte form here, and a stand-in such as "?" could match a
  // member it does not name, so such a name is simply not in the package.
  std::string key;
  key.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const WCHAR c = name[i];
    if (c > 0x7F) return -1;
    key += c == _T('\\') ? '/' : AsciiLower(static_cast<char>(c));
  }

  for (size_t i = 0; i < m_entries.size(); ++i) {
    const std::string& member = m_entries[i].name;
    if (member.size() != key.size()) continue;
    if (std::equal(member.begin(), member.end(), key.begin(),
                   [](char m, char k) { return AsciiLower(m) == k; }))
      return static_cast<int>(i);
  }
  return -1;
}

bool CSkinPackage::Read(int index, std::vector<unsigned char>& out, size_t maxSize) const {
  out.clear();
  if (!m_bOpen || index < 0 || index >= GetCount()) return false;
  const Entry& e = m_entries[static_cast<size_t>(index)];
  if (e.flags & kFlagEncrypted) return false;
  if (e.size > maxSize) return false;

  // The local header's own name and extra fields may differ in length from
  // the central directory's, so the data starts where the local header says.
  const size_t size = m_size;
  const std::uint64_t header = e.localHeaderOffset;
  if (header + kLocalHeaderSize > size) return false;
  const unsigned char* h = m_bytes + header;
  if (Get32(h) != kLocalHeaderSignature) return false;
  const std::uint64_t dataStart = header + kLocalHeaderSize + Get16(h + 26) + Get16(h + 28);
  if (dataStart + e.compressedSize > size) return false;
  const unsigned char* src = m_bytes + dataStart;

  std::vector<unsigned char> bytes;
  if (e.method == kMethodStored) {
    if (e.compressedSize != e.size) return false;
    bytes.assign(src, src + e.size);
  } else if (e.method == kMethodDeflate) {
    if (e.size > static_cast<std::uint64_t>(e.compressedSize) * kMaxDeflateRatio) return false;
    // One byte more than expected lets a stream that inflates to more than
    // the directory says be told apart from one that ends exactly.
    bytes.resize(static_cast<size_t>(e.size) + 1);
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(src);
    zs.avail_in = e.compressedSize;
    zs.next_out = bytes.data();
    zs.avail_out = static_cast<uInt>(bytes.size());
    const int result = inflate(&zs, Z_FINISH);
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    if (result != Z_STREAM_END || produced != e.size) return false;
    bytes.resize(e.size);
  } else {
    return false;
  }

  if (crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())) != e.crc) return false;
  out = std::move(bytes);
  return true;
}

bool CSkinPackage::ReadLayout(LPCWSTR name, std::vector<unsigned char>& out) const {
  out.clear();
  const int index = Find(name);
  if (index < 0 || GetSize(index) == 0) return false;
  return Read(index, out, kMaxLayoutSize);
}

bool CSkinPackage::ReadFile(LPCWSTR name, std::vector<unsigned char>& out) const {
  out.clear();
  const int index = Find(name);
  if (index < 0) return false;
  return Read(index, out, kMaxFileSize);
}
