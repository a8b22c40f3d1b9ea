// Cursor movement in the active window: single steps, line ends, pages,
// window and file ends, tab steps and word steps. None of them changes the
// text (except LineEnd, which drops trailing blanks) or sets Modified.
#pragma once
#include "editor/core/view.h"

// True when cursor moves are repeated in the other window.
bool LinkedMoves();
// Runs a move in the other window too when LinkWindows is on and a second
// file is loaded (switch, move, switch back).
void RunLinked(void (*move)());

void CursorLeft();
void CursorRight();
void LineHome();
// Drops the line's trailing blanks and puts the cursor after its last character.
void LineEnd();
// LineUp and LineDown move one line; CursorUp and CursorDown add overflow
// paging and the linked repetition.
void LineUp();
void CursorUp();
void LineDown();
void CursorDown();
// The page moves repaint the window, giving way to a waiting PgUp or PgDn.
void PageUpWindow();
void PageUp();
void PageDownWindow();
void PageDown();
void WindowTop();
void WindowBottom();
void FileTop();
void FileBottom();
// Move the cursor TAB_SPACING columns; they never insert characters.
void TabRight();
void TabLeft();
// To the first character of the previous or next word (letters and digits).
void WordLeft();
void WordRight();

// The main loop's linked forms of Home, Left, Right, End, Ctrl-Home,
// Ctrl-End, Ctrl-PgUp and Ctrl-PgDn.
void LinkedLineHome();
void LinkedCursorLeft();
void LinkedCursorRight();
void LinkedLineEnd();
void LinkedWindowTop();
void LinkedWindowBottom();
void LinkedFileTop();
void LinkedFileBottom();
