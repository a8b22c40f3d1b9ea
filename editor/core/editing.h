// The text editing commands of the active file: typing, Ins, Backspace, Del,
// Enter, Ctrl-X and Ctrl-Y. Each sets Modified when it changed the text (Ins
// and Enter in overwrite mode never do; a key that finds nothing to delete or
// no room does not), keeps the marked block's columns on the same characters
// and repaints the cursor's row only, unless the view or the line structure
// changed.
#pragma once
#include <cstdint>
#include <string>

#include "editor/core/state.h"

// "Text line exceeds the specified 120 characters!" for the line length in force.
std::string FullLineMessage();

// Types PC character pc (a typed key, the byte editor's code, a box line)
// at the cursor in the active insert mode: in a UTF-8 text as the
// character it is, refused with a message when the text's table is full.
void TypeChar(uint8_t pc);
// Types a character that code page 437 lacks (a code point key): in a PC
// text refused with a message.
void TypeCodePoint(char32_t cp);
// Types one of the text's own bytes.
void TypeTextByte(uint8_t b);
// Ins: switches insert and overwrite mode, the cursor shape and the status on row 25.
void ToggleInsert();
// Appends blanks to CurLine while it is shorter than the cursor's column - k.
void PadToCursor(int k);
// Backspace: one column left, then deletes the character there. Never joins lines.
void DeleteLeft();
// Del: deletes the character at the cursor; past a line's end joins the next line.
void DeleteAtCursor();
// Enter: splits the line at the cursor with auto-indent (insert mode) or
// goes to the next line's start (overwrite mode).
void EnterKey();
// Splits CurLine at the cursor (AtCursor) or opens an empty line after it
// (NewLineAfter), making the new line CurLine. False when memory has no room
// for the line (the alert was shown and nothing changed). Does not paint.
enum class SplitKind { AtCursor, NewLineAfter };
bool SplitLine(SplitKind kind);
// The screen column of line's first non-blank character (of column 1 when empty).
int IndentColumn(const LineRec* line);
// Alt-A U / L: turns the letters a..z (or A..Z), and in a UTF-8 text every
// letter that has two cases, of the lines in memory to the other case, with "Converting to upper case..." (or lower) on the
// message row, and sets Modified.
void ConvertCase(bool upper);
// Ctrl-X: cuts CurLine at the cursor.
void DeleteToLineEnd();
// Ctrl-Y, Ctrl-F2: deletes CurLine.
void DeleteCurrentLine();
// Moves the block's ends off line l before it is deleted, so that they never
// point at a freed record.
void BlockLeavesLine(LineRec* l);
