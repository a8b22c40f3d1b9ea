// The overflow store: files larger than memory.
#pragma once
#include <string>

// Kind 0 silent, 1 "Memory Full-Function Terminated!", 2 "Memory full -- editing partial file!".
bool MemoryCheck(int kind);
std::string TempFileName();
void NewOverflowFile();
// Deletes the overflow files of both files (exit hook).
void DeleteOverflowFiles();
