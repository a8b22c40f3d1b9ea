// The two free-memory figures of the memory report.
#pragma once

// The arena's free memory in whole KB.
int FreeHeapKB();
// The memory the operating system could still give the program, in bytes.
double DosFreeBytes();
