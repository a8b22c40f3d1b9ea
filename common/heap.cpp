#include "common/heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/sanitizer.h"
#ifdef RIX_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// The heap-size field: a marker the customizer searches for, then the number
// of 4 KB blocks as a little-endian word. Written as single characters so the
// marker's text occurs in the program only here.
constinit volatile uint8_t HeapSizeField[16] = {'R', 'I', 'X', 'H', 'e', 'a', 'p', 'B', 'l', 'o', 'c', 'k', 's',
                                                181, 0,   0};

namespace {
uint32_t total = 0;  // arena size in bytes
uint32_t used = 0;   // bytes charged to live blocks

// The storage: one reserved range of address space, handed out from its
// start upward, so that the whole heap is one image that can be written out
// and its pages given back to the system (the swap of a command run). Each
// block has a header with its storage size; freed blocks wait in a list per
// size and are reused for blocks of the same size. Should the range ever be
// full, blocks come from the C++ heap and simply stay out of the image.
constexpr size_t Align = 16;
constexpr size_t StoreReserve = size_t(256) << 20;  // address space only; pages come when used
constexpr size_t SmallLimit = 64 * 1024;            // sizes up to this have lists of their own
constexpr uint32_t LiveMark = 0x52495848, FreeMark = 0x46524545;

struct BlockHeader {
  uint32_t size;   // storage bytes after the header (a multiple of Align)
  uint32_t mark;   // LiveMark or FreeMark
  BlockHeader* nextFree;
};
static_assert(sizeof(BlockHeader) <= Align);

struct Store {
  uint8_t* base = nullptr;
  size_t top = 0;  // bytes from base handed out so far
  BlockHeader* smallFree[SmallLimit / Align + 1] = {};
  BlockHeader* largeFree = nullptr;
  bool failed = false;  // the range could not be reserved
};
Store S;

bool InStore(const void* p) {
  auto* b = static_cast<const uint8_t*>(p);
  return S.base && b >= S.base && b < S.base + S.top;
}

BlockHeader* HeaderOf(void* payload) { return reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(payload) - Align); }
void* PayloadOf(BlockHeader* h) { return reinterpret_cast<uint8_t*>(h) + Align; }

BlockHeader* TakeFree(size_t size) {
  if (size <= SmallLimit) {
    BlockHeader*& list = S.smallFree[size / Align];
    BlockHeader* h = list;
    if (h) {
      UNPOISON(h, Align);
      list = h->nextFree;
    }
    return h;
  }
  // A free header is readable (under the address sanitizer) only while it
  // is looked at: the walk keeps its links outside the headers.
  for (BlockHeader *prev = nullptr, *h = S.largeFree; h;) {
    UNPOISON(h, Align);
    BlockHeader* next = h->nextFree;
    if (h->size == size) {
      if (!prev) {
        S.largeFree = next;
      } else {
        UNPOISON(prev, Align);
        prev->nextFree = next;
        POISON(prev, Align);
      }
      return h;
    }
    POISON(h, Align);
    prev = h;
    h = next;
  }
  return nullptr;
}

void* StoreGet(size_t real) {
  if (!S.base && !S.failed) {
    void* p = mmap(nullptr, StoreReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
      S.failed = true;
    else
      S.base = static_cast<uint8_t*>(p);
  }
  if (!S.base) return nullptr;
  size_t size = (real + Align - 1) / Align * Align;
  if (size > SmallLimit) size = (size + 4095) / 4096 * 4096;
  BlockHeader* h = TakeFree(size);
  if (!h) {
    if (S.top + Align + size > StoreReserve) return nullptr;
    h = reinterpret_cast<BlockHeader*>(S.base + S.top);
    S.top += Align + size;
    h->size = static_cast<uint32_t>(size);
  }
  h->mark = LiveMark;
  h->nextFree = nullptr;
  POISON(h, Align);
  UNPOISON(PayloadOf(h), size);
  return PayloadOf(h);
}

void StoreRelease(void* block) {
  BlockHeader* h = HeaderOf(block);
  UNPOISON(h, Align);
  if (h->mark != LiveMark) abort();  // a block given back twice, or never taken here
  h->mark = FreeMark;
  if (h->size <= SmallLimit) {
    h->nextFree = S.smallFree[h->size / Align];
    S.smallFree[h->size / Align] = h;
  } else {
    h->nextFree = S.largeFree;
    S.largeFree = h;
  }
  POISON(h, Align + h->size);
}
}  // namespace

uint32_t HeapSizeBlocks() { return HeapSizeField[13] | (HeapSizeField[14] << 8); }

void HeapInit(uint32_t bytes) {
  total = bytes;
  used = 0;
}

void* HeapGet(uint32_t counted, size_t real) {
  if (counted == 0 || counted > HeapMaxAvail()) return nullptr;
  size_t want = real ? real : counted;
  void* p = StoreGet(want);
  if (!p) p = std::malloc(want);
  if (!p) return nullptr;
  used += counted;
  return p;
}

void HeapRelease(void* block, uint32_t counted) {
  if (!block) return;
  if (InStore(block))
    StoreRelease(block);
  else
    std::free(block);
  used = counted > used ? 0 : used - counted;
}

uint32_t HeapFreeBytes() {
  uint32_t left = total > used ? total - used : 0;
  return left > HeapOwnReserve ? left - HeapOwnReserve : 0;
}

uint32_t HeapMaxAvail() { return HeapFreeBytes(); }

uint32_t HeapTotalBytes() { return total; }

uint8_t* HeapImageStart() { return S.base; }

uint32_t HeapImageBytes() { return static_cast<uint32_t>(S.top); }

void HeapImageOpen() { UNPOISON(S.base, S.top); }

void HeapImageClose() {
  // Walks the blocks from the start: headers and free blocks are out of bounds again.
  for (size_t at = 0; at < S.top;) {
    auto* h = reinterpret_cast<BlockHeader*>(S.base + at);
    size_t size = h->size;
    bool isFree = h->mark == FreeMark;
    POISON(h, isFree ? Align + size : Align);
    at += Align + size;
  }
}

namespace {
size_t PageRounded(size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}
}  // namespace

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

bool ReleasePages(uint8_t* start, uint32_t bytes) {
  return bytes == 0 || madvise(start, PageRounded(bytes), MADV_DONTNEED) == 0;
}

bool TakePagesBack(uint8_t* start, uint32_t bytes) {
  if (bytes == 0 || madvise(start, PageRounded(bytes), MADV_POPULATE_WRITE) == 0) return true;
  return errno == EINVAL;
}
