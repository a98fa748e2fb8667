// CSkinPackage: a read-only ZIP archive held in memory, the container of the
// layouts and images that skinned windows are built from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

class CSkinPackage {
 public:
  // A layout member must hold between 1 and this many bytes once inflated.
  static constexpr size_t kMaxLayoutSize = 4194304;
  // Images have no designed limit; this one only keeps a bad archive from
  // asking for unbounded memory.
  static constexpr size_t kMaxFileSize = 64u * 1024 * 1024;
  // Names of this many characters or more are never found.
  static constexpr size_t kMaxNameLength = 256;

  CSkinPackage() = default;
  CSkinPackage(const CSkinPackage&) = delete;
  CSkinPackage& operator=(const CSkinPackage&) = delete;

  // Takes the archive bytes and reads its central directory. On failure the
  // package is closed and keeps nothing.
  bool Open(std::vector<unsigned char> bytes);
  // Copies size bytes from data, then opens them as above.
  bool Open(const void* data, size_t size);
  // Reads the archive where it lies, without a copy: the bytes must stay as
  // they are while the package is open, as a module's resource does.
  bool OpenInPlace(const void* data, size_t size);
  void Close();
  bool IsOpen() const { return m_bOpen; }

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // The member's name as stored in the archive (bytes, not text), or empty.
  std::string_view GetName(int index) const;
  // The member's inflated size as the central directory gives it, or 0.
  size_t GetSize(int index) const;

  // Index of the first member whose name matches, or -1. ASCII letters match
  // without regard to case and "\" stands for "/"; a name of 256 characters
  // or more, or one with a character outside ASCII, is never found.
  int Find(LPCWSTR name) const;

  // Inflates member index into out. Fails, leaving out empty, when the member
  // is larger than maxSize, is encrypted, uses a method other than stored or
  // deflate, or whose data does not inflate to exactly the size and CRC-32
  // that the central directory gives.
  bool Read(int index, std::vector<unsigned char>& out, size_t maxSize) const;

  // Reads a layout document: the member must exist and inflate to 1 to
  // kMaxLayoutSize bytes.
  bool ReadLayout(LPCWSTR name, std::vector<unsigned char>& out) const;
  // Reads any other member, such as an image, of up to kMaxFileSize bytes.
  bool ReadFile(LPCWSTR name, std::vector<unsigned char>& out) const;

 private:
  struct Entry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localHeaderOffset = 0;
  };

  bool OpenBytes(const unsigned char* data, size_t size);
  bool ReadCentralDirectory();

  std::vector<unsigned char> m_data;  // the package's own copy, when it made one
  const unsigned char* m_bytes = nullptr;  // the archive: m_data or bytes lent to it
  size_t m_size = 0;
  std::vector<Entry> m_entries;
  bool m_bOpen = false;
};
