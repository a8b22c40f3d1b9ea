// The heap: one arena of fixed size from which every counted allocation comes
// (line records, saved screens, the screen reserve, directory tables, the line
// budget). An allocation that does not fit returns nullptr.
//
// Each block is charged at the size the PC program asks for. Its storage comes
// from one reserved range of address space, so that the heap is one image
// (the swap area of a command run); under the address sanitizer free storage
// is marked out of bounds, so that a block used after its release is caught.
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

// The heap's storage as one image: from its start to the end of the last
// block handed out. The image may be copied out, its pages given back to the
// system and the bytes read back to the same addresses.
uint8_t* HeapImageStart();
uint32_t HeapImageBytes();
// Around copying the image out and back: HeapImageOpen makes all of it
// readable and writable for the address sanitizer, HeapImageClose marks the
// allocator's own bytes and the free blocks out of bounds again.
void HeapImageOpen();
void HeapImageClose();
// The pages under [start, start + bytes) (the image or a stand-in for it) go
// back to the system, their bytes lost (ReleasePages), or are taken back
// before bytes are read into them (TakePagesBack; a kernel without that
// advice gives them as they are touched). False when the system refuses.
bool ReleasePages(uint8_t* start, uint32_t bytes);
bool TakePagesBack(uint8_t* start, uint32_t bytes);
