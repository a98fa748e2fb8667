/*
 * Owns a zero-filled array of 32-bit words, taken from anonymous pages when large and from the
 * heap when small. mapped_ records which, because Release must give the memory back the same way.
 * Moving hands over pointer, count and flag together, leaving the source empty.
 */
#include "platform/pixel_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// Below this a buffer comes from the heap: a page of its own would waste
// more than it saves.
constexpr std::size_t kPagedBytes = 64 * 1024;

}  // namespace

PixelBuffer::PixelBuffer(std::size_t count) {
  // The division keeps the byte count below from overflowing.
  if (count == 0 || count > SIZE_MAX / sizeof(std::uint32_t)) return;
  const std::size_t bytes = count * sizeof(std::uint32_t);
  void* memory = nullptr;
  // 64 KiB is 16384 words, so a 128 x 128 image is the first square one to be mapped.
  if (bytes >= kPagedBytes) {
    memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, not null.
    if (memory == MAP_FAILED) return;
    mapped_ = true;
  } else {
    memory = std::calloc(count, sizeof(std::uint32_t));
    if (memory == nullptr) return;
  }
  words_ = static_cast<std::uint32_t*>(memory);
  count_ = count;
}

PixelBuffer::~PixelBuffer() { Release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    words_ = std::exchange(other.words_, nullptr);
    count_ = std::exchange(other.count_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void PixelBuffer::Release() {
  if (mapped_)
    munmap(words_, count_ * sizeof(std::uint32_t));
  else
    std::free(words_);
  words_ = nullptr;
  count_ = 0;
  mapped_ = false;
}

}  // namespace platform
