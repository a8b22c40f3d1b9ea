// The heap's storage is one image: every block lies inside it, a block given
// back is taken again for the next block of its size, and the charge the
// program counts is kept apart from the storage.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/heap.h"

namespace {
bool InImage(const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  return b >= HeapImageStart() && b + n <= HeapImageStart() + HeapImageBytes();
}

TEST(HeapTest, BlocksLieInOneImageAndFreedStorageIsReused) {
  HeapInit(200 * 1024);
  std::vector<void*> blocks;
  for (size_t size : {1u, 16u, 131u, 264u, 4000u, 70000u}) {
    void* b = HeapGet(static_cast<uint32_t>(size));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(InImage(b, size)) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    std::memset(b, 0xA5, size);
    blocks.push_back(b);
  }
  const uint32_t extent = HeapImageBytes();
  // A block given back is the storage of the next block of its size: the image does not grow.
  HeapRelease(blocks[3], 264);
  void* again = HeapGet(131, 264);
  EXPECT_EQ(again, blocks[3]);
  HeapRelease(blocks[5], 70000);
  void* large = HeapGet(70000);
  EXPECT_EQ(large, blocks[5]);
  EXPECT_EQ(HeapImageBytes(), extent);
  // The charge is counted apart from the storage.
  EXPECT_EQ(HeapFreeBytes(), 200u * 1024 - HeapOwnReserve - (1 + 16 + 131 + 131 + 4000 + 70000));
  EXPECT_EQ(HeapGet(HeapFreeBytes() + 1), nullptr);
  HeapRelease(again, 131);
  HeapRelease(large, 70000);
  for (size_t i : {0u, 1u, 2u, 4u}) HeapRelease(blocks[i], i == 0 ? 1 : i == 1 ? 16 : i == 2 ? 131 : 4000);
  EXPECT_EQ(HeapFreeBytes(), 200u * 1024 - HeapOwnReserve);
}
}  // namespace
