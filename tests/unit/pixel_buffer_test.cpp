// Window surfaces and bitmap sections: zero words, and for a large buffer
// memory that only becomes the process's own where it is written.
#include "platform/pixel_buffer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using platform::PixelBuffer;

// How many of the buffer's pages are in memory.
size_t ResidentPages(const PixelBuffer& buffer) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
  const size_t bytes = buffer.size() * sizeof(std::uint32_t);
  // mincore accepts only an address at the start of a page, so this must hold before the call.
  EXPECT_EQ(start % page, 0u) << "a large buffer starts a page of its own";
  // mincore writes one byte per page, and a partly used last page counts too, hence the rounding
  // up.
  std::vector<unsigned char> resident((bytes + page - 1) / page);
  // SIZE_MAX equals no count a test expects, so a failed query cannot pass for an empty buffer.
  if (mincore(const_cast<std::uint32_t*>(buffer.data()), bytes, resident.data()) != 0) return SIZE_MAX;
  // Only the lowest bit of each byte tells whether the page is resident.
  return static_cast<size_t>(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

TEST(PixelBufferTest, SmallAndLargeBuffersStartZeroAndHoldWhatIsWritten) {
  // 16384 words are exactly 64 KiB and 16383 one word less. Writing the first and the last word
  // shows that the whole length is usable.
  for (size_t count : {size_t{2}, size_t{300}, size_t{16383}, size_t{16384}, size_t{1920} * 1080}) {
    PixelBuffer buffer(count);
    ASSERT_EQ(buffer.size(), count);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint32_t w) { return w == 0; })) << count;
    buffer[0] = 0xFF112233;
    buffer[count - 1] = 0x80402010;
    EXPECT_EQ(buffer[0], 0xFF112233u);
    EXPECT_EQ(buffer[count - 1], 0x80402010u);
  }
  EXPECT_TRUE(PixelBuffer(0).empty());
  // The byte count, four times SIZE_MAX, does not fit in size_t.
  EXPECT_TRUE(PixelBuffer(SIZE_MAX).empty()) << "a size that cannot be had gives an empty buffer";
}

TEST(PixelBufferTest, ALargeBufferTakesMemoryOnlyWhereWritten) {
  PixelBuffer buffer(size_t{1920} * 1080);  // a maximised window
  EXPECT_EQ(ResidentPages(buffer), 0u);
  buffer[1920 * 540] = 0xFFFFFFFF;
  EXPECT_EQ(ResidentPages(buffer), 1u);
}

TEST(PixelBufferTest, MovingHandsTheWordsOverAndLeavesTheSourceEmpty) {
  PixelBuffer a(size_t{100000});
  a[7] = 42;
  const std::uint32_t* words = a.data();
  PixelBuffer b(std::move(a));
  EXPECT_TRUE(a.empty());
  // The same address proves that the words changed owner without being copied.
  EXPECT_EQ(b.data(), words);
  EXPECT_EQ(b[7], 42u);
  PixelBuffer c(size_t{10});
  // The target already owns ten words, so the assignment has to replace a buffer and not just fill
  // an empty one.
  c = std::move(b);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(c.size(), 100000u);
  EXPECT_EQ(c[7], 42u);
}

}  // namespace
