// The heap: one arena of fixed size from which every counted allocation comes
// (line records, saved screens, the screen reserve, directory tables, the line
// budget). An allocation that does not fit returns nullptr.
//
// Each block is charged at the size the PC program asks for; its storage comes
// from the C++ heap so that the sanitizers watch every block on its own.
#pragma once
#include <cstddef>
#include <cstdint>

// The allocator's own reserve, kept out of reach of ordinary allocations.
constexpr uint32_t HeapOwnReserve = 4096;
constexpr uint32_t HeapBlockBytes = 4096;

// The heap size in 4 KB blocks, read from the marked field in the program's
// initialised data (181 as delivered) so that it can be patched in the file.
uint32_t HeapSizeBlocks();

// Sets up an empty arena of the given size in bytes (all earlier blocks must
// have been freed or are forgotten).
void HeapInit(uint32_t bytes);
// Takes a block charged at `counted` bytes with `real` bytes of storage
// (real = counted when 0); nullptr when the charge does not fit.
void* HeapGet(uint32_t counted, size_t real = 0);
// Gives a block back; `counted` must be the charge it was taken with.
void HeapRelease(void* block, uint32_t counted);
// Free bytes outside the allocator's own reserve.
uint32_t HeapFreeBytes();
// The largest block that could be taken now.
uint32_t HeapMaxAvail();
// Size of the arena in bytes.
uint32_t HeapTotalBytes();
