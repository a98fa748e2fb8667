/*
 * Builds a ZIP archive in two growing buffers: m_members holds the local headers with their data,
 * m_directory the matching central directory entries. Add compresses or stores the data and passes
 * it to AddRaw, which appends to both buffers; Finish joins them and adds the end record. Sizes,
 * offsets and counts are checked against the 16 and 32-bit fields of the format before anything is
 * written, so a refused member leaves the archive as it was.
 */
#include "tools/ZipWriter.h"

#include <zlib.h>

#include <limits>

namespace {

// 1980-01-01 00:00:00, the earliest DOS date, for every member.
constexpr std::uint16_t kDosTime = 0;
// Years since 1980 stand from bit 9 up, the month from bit 5 and the day in the low five bits,
// which gives 0 + 32 + 1 = 33.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// Version 2.0: the first to know deflate.
constexpr std::uint16_t kVersion = 20;

// Keeps only the low 16 bits, so callers must have checked the range.
void Put16(std::vector<unsigned char>& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

// Low half first: the signature 0x04034b50 comes out as 50 4B 03 04, "PK" and two numbers.
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutBytes(std::vector<unsigned char>& out, std::span<const unsigned char> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutBytes(std::vector<unsigned char>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::uint32_t ZipWriter::Crc32(std::span<const unsigned char> data) {
  // crc32_z takes a size_t length, so the data need not be fed in pieces.
  return static_cast<std::uint32_t>(crc32_z(0L, data.data(), data.size()));
}

std::vector<unsigned char> ZipWriter::Deflate(std::span<const unsigned char> data) {
  z_stream zs{};
  // Negative window bits ask zlib for a raw stream, without the header and checksum that a ZIP
  // member must not have.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound gives room for the whole result, so the single deflate call with Z_FINISH can
  // complete.
  std::vector<unsigned char> out(deflateBound(&zs, data.size()) + 16);
  zs.next_in = const_cast<Bytef*>(data.data());
  // The size check in Add is what keeps this cast from cutting the length.
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  // Anything but Z_STREAM_END is an unfinished stream. Even empty input deflates to a few bytes,
  // so Add can take an empty result as failure.
  if (result != Z_STREAM_END) return {};
  return out;
}

bool ZipWriter::Add(std::string_view name, std::span<const unsigned char> data, std::uint16_t method) {
  if (data.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  const auto size = static_cast<std::uint32_t>(data.size());
  if (method == kStored) return AddRaw(name, kStored, data, Crc32(data), size);
  if (method != kDeflate) return false;
  const std::vector<unsigned char> packed = Deflate(data);
  if (packed.empty()) return false;
  return AddRaw(name, kDeflate, packed, Crc32(data), size);
}

bool ZipWriter::AddRaw(std::string_view name, std::uint16_t method, std::span<const unsigned char> payload,
                       std::uint32_t crc, std::uint32_t size) {
  constexpr auto kMax32 = std::numeric_limits<std::uint32_t>::max();
  if (name.size() > 0xFFFF || m_count >= 0xFFFF) return false;
  if (payload.size() > kMax32 || m_members.size() > kMax32) return false;
  // 30 is the length of the local header without the name. The limit also keeps the offset of the
  // next member within 32 bits.
  if (m_members.size() + 30 + name.size() + payload.size() > kMax32) return false;
  // Taken before the header is appended, because the directory entry must point at the header's
  // first byte.
  const auto offset = static_cast<std::uint32_t>(m_members.size());
  const auto packedSize = static_cast<std::uint32_t>(payload.size());

  Put32(m_members, 0x04034b50);
  Put16(m_members, kVersion);
  Put16(m_members, 0);  // flags
  Put16(m_members, method);
  Put16(m_members, kDosTime);
  Put16(m_members, kDosDate);
  Put32(m_members, crc);
  Put32(m_members, packedSize);
  Put32(m_members, size);
  Put16(m_members, static_cast<std::uint32_t>(name.size()));
  Put16(m_members, 0);  // extra field
  PutBytes(m_members, name);
  PutBytes(m_members, payload);

  Put32(m_directory, 0x02014b50);
  Put16(m_directory, kVersion);  // made by: MS-DOS, 2.0
  Put16(m_directory, kVersion);
  Put16(m_directory, 0);  // flags
  Put16(m_directory, method);
  Put16(m_directory, kDosTime);
  Put16(m_directory, kDosDate);
  Put32(m_directory, crc);
  Put32(m_directory, packedSize);
  Put32(m_directory, size);
  Put16(m_directory, static_cast<std::uint32_t>(name.size()));
  Put16(m_directory, 0);  // extra field
  Put16(m_directory, 0);  // comment
  Put16(m_directory, 0);  // disk
  Put16(m_directory, 0);  // internal attributes
  Put32(m_directory, 0);  // external attributes
  Put32(m_directory, offset);
  PutBytes(m_directory, name);
  ++m_count;
  return true;
}

// Changes nothing in the writer, so more members may be added afterwards and Finish called again.
std::vector<unsigned char> ZipWriter::Finish(std::string_view comment) const {
  std::vector<unsigned char> out;
  if (comment.size() > 0xFFFF || m_members.size() + m_directory.size() > std::numeric_limits<std::uint32_t>::max())
    return out;
  // 22 is the end record without its comment. One stored member "a" of 3 bytes takes 34 bytes, its
  // directory entry 47, and the archive 34 + 47 + 22 = 103.
  out.reserve(m_members.size() + m_directory.size() + 22 + comment.size());
  PutBytes(out, m_members);
  PutBytes(out, m_directory);
  Put32(out, 0x06054b50);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // disk of the directory
  Put16(out, m_count);
  Put16(out, m_count);
  Put32(out, static_cast<std::uint32_t>(m_directory.size()));
  // The directory follows the members directly, so their total size is also its offset.
  Put32(out, static_cast<std::uint32_t>(m_members.size()));
  Put16(out, static_cast<std::uint32_t>(comment.size()));
  PutBytes(out, comment);
  return out;
}
