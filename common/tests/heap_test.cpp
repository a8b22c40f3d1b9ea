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

// Large blocks given back wait in one list: a block of each size is found
// past the others, from its middle and its end, and the list stays whole
// (under the address sanitizer the walk read a header it had just hidden).
TEST(HeapTest, LargeFreedBlocksAreFoundAnywhereInTheirList) {
  HeapInit(4 * 1024 * 1024);
  const uint32_t sizes[] = {70000, 90000, 110000, 130000};
  void* blocks[4];
  for (int i = 0; i < 4; ++i) ASSERT_NE(blocks[i] = HeapGet(sizes[i]), nullptr);
  for (void* b : blocks) HeapRelease(b, 1);  // the list: 130000, 110000, 90000, 70000
  const uint32_t extent = HeapImageBytes();
  for (int i : {1, 0, 3, 2}) {
    void* b = HeapGet(sizes[i]);
    EXPECT_EQ(b, blocks[i]) << sizes[i];
    std::memset(b, 0x5A, sizes[i]);
  }
  EXPECT_EQ(HeapImageBytes(), extent);
  for (int i = 0; i < 4; ++i) HeapRelease(blocks[i], sizes[i]);
}
}  // namespace
