// ZipWriter: builds a PKWARE ZIP archive in memory, one member after another,
// with no folders, no encryption and a fixed timestamp, so that the same input
// always gives the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ZipWriter {
 public:
  static constexpr std::uint16_t kStored = 0;
  static constexpr std::uint16_t kDeflate = 8;

  // Appends a member, deflated at the best compression or stored as is.
  // Fails when the name or the data does not fit the classic ZIP format.
  bool Add(std::string_view name, std::span<const unsigned char> data, std::uint16_t method = kDeflate);

  // Appends a member with exactly the given method, payload, CRC-32 and
  // uncompressed size, whether or not they agree with each other. This is how
  // damaged archives are made on purpose.
  bool AddRaw(std::string_view name, std::uint16_t method, std::span<const unsigned char> payload,
              std::uint32_t crc, std::uint32_t size);

  // The finished archive: the members, the central directory and the end
  // record with the given archive comment.
  std::vector<unsigned char> Finish(std::string_view comment = {}) const;

  static std::uint32_t Crc32(std::span<const unsigned char> data);
  // Raw deflate (no zlib header) at level 9; empty on failure.
  static std::vector<unsigned char> Deflate(std::span<const unsigned char> data);

 private:
  std::vector<unsigned char> m_members;
  std::vector<unsigned char> m_directory;
  std::uint32_t m_count = 0;
};
