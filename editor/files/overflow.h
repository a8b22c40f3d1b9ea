// The overflow store: files larger than memory.
#pragma once
#include <cstdint>
#include <string>

#include "common/dosfile.h"
#include "editor/core/state.h"

// The overflow channel: the overflow file is written through it, in blocks
// of OverflowBufferSize bytes.
extern TextChannel OverflowChannel;
// The next overflow file while an update writes the text into it.
extern HeldFile NextOverflow;
constexpr size_t OverflowBufferSize = 65536;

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
// Makes an empty overflow file for the active file.
void NewOverflowFile();
// Deletes the overflow files of both files (exit hook).
void DeleteOverflowFiles();

// Lines between two entries of an overflow file's line index.
constexpr int32_t OverflowIndexStep = 512;

// Called when the input does not fit: writes the lines in memory and the rest
// of the open input into a new overflow file ("Creating overflow file!").
void SpillAtLoad();
// Writes the whole text into a new overflow file when memory is out of step
// with the present one (or always, with force), then deletes the old one.
void UpdateOverflow(bool force);
// Frees the lines in memory; false (after an alert) when they hold changes
// that the overflow file lacks.
bool DiscardWindow();
// Makes lines skip + 1 .. skip + target of the overflow file the lines in
// memory, numbered 1..target.
void ReadWindow(int32_t skip, int32_t target);
// Drops n lines from the front or the end of memory; true when it did.
bool DropLines(int32_t n);
// The box that asks whether a marked block may leave memory; true = yes.
bool AskBlockScroll();
// True when memory line k is line LinesBefore + k of the overflow file.
bool InStep(const FileState& f);
// The saver tells the overflow store where each line of a new overflow file
// starts (it writes the index of the file being made; otherwise nothing).
void NoteOverflowLine(const TextChannel& ch);
// Lines that may be written before the next one whose start the index
// records (no limit while no index is being made), and the count of lines
// written in bulk without NoteOverflowLine, which must stay within it.
int64_t LinesBeforeIndexEntry();
void NoteOverflowLinesPassed(int64_t n);

// Paging the text in memory: PageBack brings in the stretch ahead of the
// first line in memory, PageForward the stretch after LastLine; both keep
// the same text on the window's top row and under the cursor.
void PageBack();
void PageForward();
// Drops count lines from memory of the active or the other file to make room
// (nothing without overflow files, or for an other file not loaded).
enum class WhichFile { Active, Other };
void MakeRoom(int32_t count, WhichFile from);
