#include "editor/shell/swap.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/child.h"
#include "common/dosfile.h"
#include "common/ems.h"
#include "common/file_identity.h"
#include "common/free_name.h"
#include "common/heap.h"
#include "common/platform.h"
#include "common/dosname.h"
#include "common/ioresult.h"
#include "common/work_meter.h"

SwapState Swap;

namespace {
DiskFreeQuery diskFree = DosDiskFree;
uint8_t* otherArea = nullptr;
uint32_t otherAreaBytes = 0;

uint8_t* AreaStart() { return otherArea ? otherArea : HeapImageStart(); }
uint32_t AreaBytes() { return otherArea ? otherAreaBytes : HeapImageBytes(); }
void AreaOpen() {
  if (!otherArea) HeapImageOpen();
}
void AreaClose() {
  if (!otherArea) HeapImageClose();
}

bool SwapOutToEms(uint8_t* image, uint32_t size) {
  const EmsInterface& ems = Ems();
  int pages = static_cast<int>((size + EmsPageBytes - 1) / EmsPageBytes);
  if (pages > Swap.EmsPages) return false;  // the image outgrew the pages held
  ems.saveMap(Swap.EmsHandle);
  uint32_t remaining = size;
  for (int page = 0; remaining > 0; ++page) {
    if (!ems.mapPage(Swap.EmsHandle, page, 0)) {
      ems.restoreMap(Swap.EmsHandle);
      return false;
    }
    uint32_t n = std::min(remaining, EmsPageBytes);
    std::memcpy(Swap.EmsFrame, image + (size - remaining), n);
    remaining -= n;
  }
  ems.restoreMap(Swap.EmsHandle);
  return true;
}

void SwapInFromEms(uint8_t* image, uint32_t size) {
  const EmsInterface& ems = Ems();
  ems.saveMap(Swap.EmsHandle);
  uint32_t remaining = size;
  for (int page = 0; remaining > 0; ++page) {
    if (!ems.mapPage(Swap.EmsHandle, page, 0)) ProgramEndAtOnce(253);
    uint32_t n = std::min(remaining, EmsPageBytes);
    std::memcpy(image + (size - remaining), Swap.EmsFrame, n);
    remaining -= n;
  }
  ems.restoreMap(Swap.EmsHandle);
}

// The image goes out through the file layer, counted by the work meter like
// every long write (its cells: none, the terminal is lent meanwhile), so that
// a hang-up then ends the editor with its memory still whole.
bool SwapOutToFile(const uint8_t* image, uint32_t size) {
  WorkBeginBytes(size, WorkBytes::Written, 0, 0, 0);
  bool ok = true;
  for (uint32_t done = 0; ok && done < size;) {
    const uint32_t n = std::min(size - done, SwapDiskPiece);
    ok = WriteHeldAt(Swap.SwapFile, done, image + done, n);
    done += n;
  }
  WorkEnd();
  return ok;
}

// The image comes back whole before anything else may happen: no work meter
// here, as its look at a pending signal would end the editor with half an
// image in memory. A piece that cannot be read back ends the editor (254).
void SwapInFromFile(uint8_t* image, uint32_t size) {
  for (uint32_t done = 0; done < size;) {
    const uint32_t n = std::min(size - done, SwapDiskPiece);
    if (!ReadHeldAt(Swap.SwapFile, done, image + done, n)) ProgramEndAtOnce(254);
    done += n;
  }
}

// NAME.EXT as NAMEn.EXT (n = 0: as it is).
std::string Numbered(const std::string& name, int n) {
  if (n == 0) return name;
  size_t dot = name.find_last_of('.');
  size_t sep = name.find_last_of("\\:");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) dot = name.size();
  return name.substr(0, dot) + std::to_string(n) + name.substr(dot);
}

// Creates the swap file under the name or, when that is taken, the next
// free NAMEn.EXT; in the temporary directory when the current one cannot
// take files. False when none can be made.
bool CreateSwapFile(const std::string& name) {
  std::string base = name;
  bool hasDir = name.find_first_of("\\:") != std::string::npos;
  if (!hasDir && !DosCurrentDirWritable()) {
    std::string dir = DosTempDir();
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    base = dir + name;
  }
  return CreateUnderFreeName([&](int n) {
    if (CreateHeldFile(Swap.SwapFile, Numbered(base, n))) return NameTry::Made;
    return IoResult() == 5 ? NameTry::Taken : NameTry::Failed;
  });
}

void DeleteSwapFile() {
  DeleteHeldFile(Swap.SwapFile);  // only while the name is still the swap file's
  DiscardIoResult();              // errors ignored: it may be gone already
}
}  // namespace

bool PrepareSwap(const std::string& name) {
  if (Swap.EmsInUse || Swap.SwapFileOpen) return true;
  Swap.SwapSize = AreaBytes();
  if (Swap.SwapSize == 0) return false;
  if (!Swap.CleanupInstalled) {
    AddExitHook(SwapCleanup);
    Swap.CleanupInstalled = true;
  }
  const EmsInterface& ems = Ems();
  if (Swap.UseEms && ems.present()) {
    int pages = static_cast<int>((Swap.SwapSize + EmsPageBytes - 1) / EmsPageBytes);
    int handle = ems.allocate(pages);
    if (handle >= 0) {
      Swap.EmsInUse = true;
      Swap.EmsHandle = handle;
      Swap.EmsPages = pages;
      Swap.EmsFrame = ems.pageFrame();
      if (Swap.EmsFrame) return true;
      ems.release(handle);
      Swap.EmsInUse = false;
      Swap.EmsHandle = -1;
    }
  }
  if (name.empty()) return false;
  Swap.SwapFileName = name;
  // The drive of the name, else the current one; only C exists on this host.
  std::string drive = name.size() >= 2 && name[1] == ':' ? name.substr(0, 2) : "";
  int64_t free = diskFree(drive + ".");
  if (free > static_cast<int64_t>(Swap.SwapSize)) {
    if (CreateSwapFile(name)) {
      Swap.SwapFileOpen = true;
      return true;
    }
  }
  Swap.SwapFileOpen = false;
  return false;
}

int SwapExec(const std::string& path, const std::vector<std::string>& args) {
  uint8_t* image = AreaStart();
  // The image as it stands: the heap may have grown since the preparation.
  const uint32_t size = AreaBytes();
  Swap.SwapSize = size;
  AreaOpen();
  bool out = false;
  bool toEms = false;
  if (Swap.EmsInUse) {
    out = SwapOutToEms(image, size);
    toEms = true;
  } else if (Swap.SwapFileOpen) {
    out = SwapOutToFile(image, size);
  }
  int code = 1;  // a swap failure until the child has run
  if (out && ReleasePages(image, size)) {
    code = RunChild(path, args);
    if (!TakePagesBack(image, size)) ProgramEndAtOnce(255);
    if (toEms)
      SwapInFromEms(image, size);
    else
      SwapInFromFile(image, size);
  }
  AreaClose();
  return code;
}

void SwapCleanup() {
  if (Swap.EmsInUse) {
    Ems().release(Swap.EmsHandle);
    Swap.EmsInUse = false;
    Swap.EmsHandle = -1;
  } else if (Swap.SwapFileOpen) {
    DeleteSwapFile();
    Swap.SwapFileOpen = false;
  }
}

void ResetSwapState() {
  SwapCleanup();
  bool installed = Swap.CleanupInstalled;  // the exit hook stays installed for the process
  Swap = SwapState{};
  Swap.CleanupInstalled = installed;
}

void SetSwapDiskFree(DiskFreeQuery query) { diskFree = query ? query : DosDiskFree; }

void SetSwapArea(uint8_t* start, uint32_t bytes) {
  otherArea = start;
  otherAreaBytes = start ? bytes : 0;
}
