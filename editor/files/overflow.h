// The overflow store: files larger than memory.
#pragma once
#include <cstdint>
#include <string>

#include "editor/core/state.h"
#include "editor/files/text_io.h"
#include "editor/files/text_writer.h"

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

// Paging the text in memory: PageBack brings in the stretch ahead of the
// first line in memory, PageForward the stretch after LastLine; both keep
// the same text on the window's top row and under the cursor. With a second
// text loaded, a page whose refill would be less than half of the memory
// both texts hold first takes lines from the other text (its window and its
// marked block stay, the block unless the page would hold fewer than two
// windows and the user agrees), so that neither text can starve the other.
void PageBack();
void PageForward();
// Brings line target of the whole text (counted from its first line, as the
// status row shows it) into memory, amid the lines read, as the pages do:
// memory that holds changes is written to the overflow file first, and a
// marked block that would leave memory asks first. The line becomes TopLine
// and CurLine (nothing is painted); nullptr when the page was refused or the
// text has no such line.
LineRec* PageToTextLine(int32_t target);
// Drops count lines from memory of the active or the other file to make room
// (nothing without overflow files, or for an other file not loaded).
enum class WhichFile { Active, Other };
void MakeRoom(int32_t count, WhichFile from);
