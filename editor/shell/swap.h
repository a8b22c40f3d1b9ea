// The swap-and-run module: while a command runs, the editor's heap (its line
// store and saved screens) goes to expanded memory or to a swap file, its
// pages go back to the system, the child runs as a process of its own, and
// the image comes back to the same addresses afterwards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/file_identity.h"

// Pieces in which the image moves: the expanded-memory page, the disk transfer.
constexpr uint32_t SwapDiskPiece = 32768;

// Held from the first command with swapping to the editor's end.
struct SwapState {
  bool UseEms = true;         // expanded memory may be tried (set again before each preparation)
  uint32_t SwapSize = 0;      // bytes of the image: the heap's storage in use
  bool EmsInUse = false;      // expanded-memory pages are allocated for the swap
  bool SwapFileOpen = false;  // the swap file has been created and is open
  int EmsHandle = -1;
  uint8_t* EmsFrame = nullptr;
  int EmsPages = 0;           // pages allocated for EmsHandle
  HeldFile SwapFile;          // the swap file, held open (another name when the one asked for was taken)
  std::string SwapFileName;   // the DOS name asked for
  bool CleanupInstalled = false;
};
extern SwapState Swap;

// Reserves the swap space once per run: true when expanded memory or the
// swap file is ready. The file needs free space greater than the image; it
// is made in the current directory (in the temporary directory when the
// current one cannot take files), as NAME1.EXT, NAME2.EXT, ... when the
// name is taken.
bool PrepareSwap(const std::string& name);
// Swaps out, runs the program (host path and arguments, args[0] its own
// name), swaps in. 0 = the child ran; 1 = the swap-out failed and the child
// was not run; otherwise the error number from starting it. An image that
// cannot be had back ends the editor at once (254 the swap file, 253
// expanded memory, 255 the memory itself).
int SwapExec(const std::string& path, const std::vector<std::string>& args);
// Releases the swap space (an exit hook, installed by PrepareSwap).
void SwapCleanup();
// Releases what is held and puts the state back to its start-up values.
void ResetSwapState();

// The area that is swapped is the heap's image; a test may name another
// (page-aligned) area instead; nullptr puts the heap back.
void SetSwapArea(uint8_t* start, uint32_t bytes);

// Free bytes for the swap file (the drive of a DOS name); -1 when unknown.
// Tests stand in for the disk; nullptr puts the real query back.
using DiskFreeQuery = int64_t (*)(const std::string& dosName);
void SetSwapDiskFree(DiskFreeQuery query);
