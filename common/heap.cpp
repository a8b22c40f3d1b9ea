#include "common/heap.h"

#include <cstdlib>
#include <cstring>

// The heap-size field: a marker the customizer searches for, then the number
// of 4 KB blocks as a little-endian word. Written as single characters so the
// marker's text occurs in the program only here.
constinit volatile uint8_t HeapSizeField[16] = {'R', 'I', 'X', 'H', 'e', 'a', 'p', 'B', 'l', 'o', 'c', 'k', 's',
                                                181, 0,   0};

namespace {
uint32_t total = 0;  // arena size in bytes
uint32_t used = 0;   // bytes charged to live blocks
}  // namespace

uint32_t HeapSizeBlocks() { return HeapSizeField[13] | (HeapSizeField[14] << 8); }

void HeapInit(uint32_t bytes) {
  total = bytes;
  used = 0;
}

void* HeapGet(uint32_t counted, size_t real) {
  if (counted == 0 || counted > HeapMaxAvail()) return nullptr;
  void* p = std::malloc(real ? real : counted);
  if (!p) return nullptr;
  used += counted;
  return p;
}

void HeapRelease(void* block, uint32_t counted) {
  if (!block) return;
  std::free(block);
  used = counted > used ? 0 : used - counted;
}

uint32_t HeapFreeBytes() {
  uint32_t left = total > used ? total - used : 0;
  return left > HeapOwnReserve ? left - HeapOwnReserve : 0;
}

uint32_t HeapMaxAvail() { return HeapFreeBytes(); }

uint32_t HeapTotalBytes() { return total; }
