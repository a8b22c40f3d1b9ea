// Paging the text in memory over its overflow file: the window of lines in
// memory moves back and forward, lines are dropped to make room, and a marked
// block leaves memory only when the user agrees.
#pragma once
#include <cstdint>

#include "editor/text/line_rec.h"

// Frees the lines in memory; false (after an alert) when they hold changes
// that the overflow file lacks.
bool DiscardWindow();
// Drops n lines from the front or the end of memory; true when it did.
bool DropLines(int32_t n);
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
