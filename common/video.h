// The PC text screen: 80 x 25 cells of (character, attribute) in video memory,
// the hardware cursor, and the primitives both programs draw with.
// Nothing but the presenters (terminal.cpp, headless.cpp) reads these cells
// to show them; everything else writes them through the functions below.
#pragma once
#include <cstdint>
#include <string>

constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCells = ScreenCols * ScreenRows;

// Video memory, row-major: byte 2n is the character of cell n, 2n+1 its attribute.
extern uint8_t VideoMemory[ScreenCells * 2];

// The hardware cursor: 1-based column and row, and its shape in scan lines
// (start > end, or start >= 8 on a colour display, means hidden).
struct CursorState {
  int col = 1;
  int row = 1;
  int startLine = 6;
  int endLine = 7;
};
extern CursorState Cursor;

// The character each cell shows, beside video memory (which stays 2 bytes a
// cell): 0 means the code page 437 character of the cell's byte, anything
// else is the character itself (a cell of a UTF-8 text). Every store of a
// cell's byte clears its entry; StoreCellPoint sets it.
extern char32_t CellPoints[ScreenCells];

// Stores one cell; cells outside the screen are ignored.
void StoreCell(int cellIndex, uint8_t ch, uint8_t attr);
// Makes the cell show the character cp (its byte and attribute stay).
void StoreCellPoint(int cellIndex, char32_t cp);
// The character cell cellIndex (0-based, row-major) shows: what the
// presenters draw and what tests read.
char32_t CellCodePoint(int cellIndex);
inline uint8_t CellChar(int col, int row) { return VideoMemory[((row - 1) * ScreenCols + col - 1) * 2]; }
inline uint8_t CellAttr(int col, int row) { return VideoMemory[((row - 1) * ScreenCols + col - 1) * 2 + 1]; }

// Writes the first 80 characters of text from (column, row) on; a text that
// passes column 80 goes on at column 1 of the next row (no clipping).
void FASTDISPLAY(int col, int row, uint8_t attr, const std::string& text);

// Stores one cell showing the character cp (a character of a host's file
// name): its PC byte where the PC has it, else the character itself or, for
// one that takes no cell of its own or two, the placeholder.
void StoreCharacterCell(int cellIndex, char32_t cp, uint8_t attr);

// Writes UTF-8 text (a host's file name) from (column, row) on, one cell a
// character: a character that takes no cell of its own or two shows as the
// placeholder; bytes that are not UTF-8 show as their PC characters. With
// cells >= 0 exactly that many cells are written, the rest padded with pad.
void DisplayUtf8(int col, int row, uint8_t attr, const std::string& text, int cells = -1, char pad = ' ');

// A double-line frame; the inside is not touched.
void DRAW_BOX(int x1, int y1, int x2, int y2, uint8_t attr);

// The growing frames of a box that explodes from its centre: calls
// step(left, top, right, bottom) for each, smallest first. The growth stays on
// the screen; a wide box grows several columns per step on each side and one
// row, a tall one the other way round. A box narrower or lower than 3 cells
// has no growth to show.
template <typename Step>
void ForEachExplodeStep(int x1, int y1, int x2, int y2, Step step) {
  int cx = x1 + (x2 - x1) / 2, cy = y1 + (y2 - y1) / 2;
  int hx = cx - x1, hy = cy - y1;
  if (cx - hx < 1) hx = cx - 1;
  if (cx + hx > ScreenCols) hx = ScreenCols - cx;
  if (cy - hy < 1) hy = cy - 1;
  if (cy + hy > ScreenRows) hy = ScreenRows - cy;
  if (hx < 1 || hy < 1) return;
  int sx = 1, sy = 1;
  if (hy > hx)
    sy = hy / hx;
  else if (hy < hx)
    sx = hx / hy;
  const int n = hx < hy ? hx : hy;
  for (int i = 1; i <= n; ++i) step(cx - i * sx, cy - i * sy, cx + i * sx, cy + i * sy);
}

// Switches the video signal; nothing to do on a terminal.
void VIDEO(bool on);

// The video service's scroll: lines > 0 moves the rectangle's rows up, lines < 0
// down, 0 blanks it; opened rows are blanks in attr. Corners 1-based, inclusive.
void ScrollRect(int x1, int y1, int x2, int y2, int lines, uint8_t attr);

// Copies a rectangle of cells out of the screen and back (2 bytes a cell, rows
// one after another). Cells of the rectangle off the screen are not copied
// (out, they read as code 0, attribute 0); an empty rectangle copies nothing.
// The cells' characters (CellPoints) go to points and come back from it,
// one entry a cell, when it is given; without it they come back as the
// bytes' own characters.
void CopyRectOut(int x1, int y1, int x2, int y2, uint8_t* dest, char32_t* points = nullptr);
void CopyRectIn(int x1, int y1, int x2, int y2, const uint8_t* src, const char32_t* points = nullptr);

// Cursor position and shape (the video service).
void GotoXY(int col, int row);
inline int WhereX() { return Cursor.col; }
inline int WhereY() { return Cursor.row; }
void SetCursorType(int startLine, int endLine);

// True when the display is monochrome; a terminal is always a colour display.
inline bool IsMonochrome() { return false; }

// Clears the whole screen with an attribute and homes the cursor.
void ClearScreen(uint8_t attr);
