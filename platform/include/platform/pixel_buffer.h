// Pixel words in memory of their own, zero until written. A large buffer
// takes pages straight from the system: only the pages that are written
// become the process's own, and they go back to the system when the buffer
// is freed, so a window that is never drawn costs no memory and a large
// buffer freed after a paint does not stay in the heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class PixelBuffer {
 public:
  PixelBuffer() = default;
  explicit PixelBuffer(std::size_t count);  // count zero words; empty when memory runs out
  ~PixelBuffer();
  PixelBuffer(PixelBuffer&& other) noexcept;
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  std::uint32_t* data() { return words_; }
  const std::uint32_t* data() const { return words_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::uint32_t* begin() { return words_; }
  std::uint32_t* end() { return words_ + count_; }
  const std::uint32_t* begin() const { return words_; }
  const std::uint32_t* end() const { return words_ + count_; }
  std::uint32_t& operator[](std::size_t i) { return words_[i]; }
  const std::uint32_t& operator[](std::size_t i) const { return words_[i]; }

 private:
  void Release();

  std::uint32_t* words_ = nullptr;
  std::size_t count_ = 0;
  bool mapped_ = false;  // pages of its own rather than the heap
};

}  // namespace platform
