// The two free-memory figures of the memory report.
#include "editor/screen/memory_figures.h"

#include "common/heap.h"
#include "common/platform.h"

int FreeHeapKB() { return static_cast<int>(HeapFreeBytes() / 1024); }

// On the host the figure is the memory the operating system could still
// give the program.
double DosFreeBytes() { return static_cast<double>(HostMemoryAvailable()); }
