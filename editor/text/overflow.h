// The overflow store: files larger than memory.
#pragma once
#include <cstdint>
#include <string>

#include "editor/core/state.h"
#include "editor/text/text_io.h"
#include "editor/text/text_writer.h"

// What MemoryCheck says when a line no longer fits: nothing, "Memory
// Full-Function Terminated!" or "Memory full -- editing partial file!".
enum class MemoryFull { Silent, Terminated, Partial };
// True when one more line fits in memory.
bool MemoryCheck(MemoryFull say);
// A name for a new overflow file in the current directory, not used by
// either file and not present on disk.
std::string TempFileName();
// The same in a directory given in DOS form with its final "\\"; "" when
// every name of this second is taken there.
std::string TempFileNameIn(const std::string& dir);
// False once the overflow file is found shorter or longer than the store
// wrote it (changed behind the editor's back): the text is then not whole,
// and it is never saved over the user's file.
bool OverflowIntact(FileState& f);
// The store of the active file's text while the whole text is in memory:
// no overflow file yet. The file is made when the text first needs it (the
// first drop of lines writes the whole text into a new one).
void EmptyOverflowStore();
// Deletes the overflow files of both files (exit hook).
void DeleteOverflowFiles();

// Called when the input does not fit: writes the lines in memory and the rest
// of the open input into a new overflow file ("Creating overflow file!"),
// in the line ends most lines read so far had; the tally goes on counting
// the lines of the input, and notes a line longer than MaxLineLen as cut
// (it would be cut when it is read into memory).
void SpillAtLoad(TextReadTally& tally);
// When UpdateOverflow writes a new overflow file.
enum class OverflowRewrite { WhenOutOfStep, Always };
// Writes the whole text into a new overflow file when memory is out of step
// with the present one (or always), then deletes the old one.
void UpdateOverflow(OverflowRewrite when);
// The same, always, with the lines after memory changed on their way into
// the new file by after; true when the new file took the old one's place
// (memory is then in step and the overflow file holds changes).
bool UpdateOverflowChanging(const LinesAfterWriter& after);
// Makes lines skip + 1 .. skip + target of the overflow file the lines in
// memory, numbered 1..target.
void ReadWindow(int32_t skip, int32_t target);
// True when memory line k is line LinesBefore + k of the overflow file.
bool InStep(const FileState& f);
