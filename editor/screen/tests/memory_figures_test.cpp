/*
 * Checks the free-memory figures: one against the heap's own byte count, the other for being
 * positive and in whole kilobytes.
 */
#include "editor/screen/memory_figures.h"

#include "common/heap.h"
#include "editor/screen/tests/screen_fixture.h"

namespace {

TEST_F(ScreenTest, FreeHeapKBFollowsTheArena) {
  int before = FreeHeapKB();
  EXPECT_EQ(before, static_cast<int>(HeapFreeBytes() / 1024));
  void* b = HeapGet(10 * 1024);
  ASSERT_NE(b, nullptr);
  // Ten whole kilobytes lower the rounded-down figure by exactly 10, whatever remainder the
  // division dropped.
  EXPECT_EQ(FreeHeapKB(), before - 10);
  void* c = HeapGet(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(FreeHeapKB(), static_cast<int>(HeapFreeBytes() / 1024));
  HeapRelease(c, 1);
  HeapRelease(b, 10 * 1024);
  EXPECT_EQ(FreeHeapKB(), before);
}

TEST_F(ScreenTest, DosFreeBytesIsTheHostsAvailableMemory) {
  double bytes = DosFreeBytes();
  EXPECT_GT(bytes, 0.0);
  EXPECT_EQ(static_cast<long long>(bytes) % 1024, 0);
}

}  // namespace
