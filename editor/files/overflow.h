// The overflow store: files larger than memory.
#pragma once
#include <string>

#include "common/dosfile.h"

// The overflow channel: the overflow file is written through it.
extern TextChannel OverflowChannel;

// Kind 0 silent, 1 "Memory Full-Function Terminated!", 2 "Memory full -- editing partial file!".
bool MemoryCheck(int kind);
// A name for a new overflow file in the current directory, not used by
// either file and not present on disk.
std::string TempFileName();
// Makes an empty overflow file for the active file.
void NewOverflowFile();
// Deletes the overflow files of both files (exit hook).
void DeleteOverflowFiles();

// Paging the text in memory: PageBack brings in the stretch ahead of the
// first line in memory, PageForward the stretch after LastLine; both keep
// the same text on the window's top row and under the cursor.
void PageBack();
void PageForward();
// Drops count lines from memory of the file named by the first character of
// fileCode ('P' the active file, 'S' the other one) to make room.
void MakeRoom(int count, const char* fileCode);
