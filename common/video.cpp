/*
 * Keeps the text screen in memory as two parallel arrays, one of character and attribute bytes and
 * one of code points, plus the cursor. Single-cell writes pass through StoreCell, which drops
 * writes off the screen and clears the code point, so a wider character is set after its byte.
 * Scrolling and rectangle copies bypass it and must therefore move or clear both arrays together.
 * Nothing here draws: the functions only change this state.
 */
#include "common/video.h"

#include "common/cp437.h"
#include "common/utf8.h"

#include <algorithm>
#include <cstring>

uint8_t VideoMemory[ScreenCells * 2];
char32_t CellPoints[ScreenCells];
CursorState Cursor;

void StoreCell(int cellIndex, uint8_t ch, uint8_t attr) {
  if (cellIndex < 0 || cellIndex >= ScreenCells) return;
  VideoMemory[cellIndex * 2] = ch;
  VideoMemory[cellIndex * 2 + 1] = attr;
  // CellCodePoint prefers a nonzero point to the byte, so without this reset the cell would go on
  // showing its former character.
  CellPoints[cellIndex] = 0;
}

void StoreCellPoint(int cellIndex, char32_t cp) {
  if (cellIndex < 0 || cellIndex >= ScreenCells) return;
  CellPoints[cellIndex] = cp;
}

char32_t CellCodePoint(int cellIndex) {
  if (cellIndex < 0 || cellIndex >= ScreenCells) return 0;
  const char32_t cp = CellPoints[cellIndex];
  return cp ? cp : Cp437CodePoint(VideoMemory[cellIndex * 2]);
}

void FASTDISPLAY(int col, int row, uint8_t attr, const std::string& text) {
  size_t n = text.size() < 80 ? text.size() : 80;
  // Row 25, column 79 gives cell 1998; of a five-character text there, two are stored and
  // StoreCell drops the other three.
  int cell = (row - 1) * ScreenCols + (col - 1);
  for (size_t i = 0; i < n; ++i) StoreCell(cell + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

void StoreCharacterCell(int cellIndex, char32_t cp, uint8_t attr) {
  // The cell byte is the PC character; a character the PC has only a
  // look-alike of (Greek mu, the PC's micro sign) keeps its own picture.
  const int pc = Cp437FromCodePoint(cp);
  // The byte goes in first, because StoreCell zeroes the point that StoreCellPoint may set next. A
  // character without a PC byte leaves '?' in video memory.
  StoreCell(cellIndex, pc > 0 ? static_cast<uint8_t>(pc) : '?', attr);
  if (pc <= 0 || Cp437CodePoint(static_cast<uint8_t>(pc)) != cp)
    StoreCellPoint(cellIndex, FitsOneCell(cp) ? cp : PlaceholderPoint);
}

void DisplayUtf8(int col, int row, uint8_t attr, const std::string& text, int cells, char pad) {
  int cell = (row - 1) * ScreenCols + (col - 1);
  // With cells 0, last lies before the first cell and nothing is written. A negative count allows
  // up to 80 cells from the start, which may run into the next row.
  const int last = cell + (cells >= 0 ? cells : ScreenCols) - 1;
  const auto* u = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size() && cell <= last;) {
    char32_t cp = 0;
    // ASCII skips the decoder and shares the one-byte branch. A sequence cut off by the end of the
    // text (length 0) goes there too, so each pass moves on by at least one byte.
    const int len = u[i] < 0x80 ? -1 : DecodeUtf8(u + i, text.size() - i, cp);
    if (len <= 0) {
      StoreCell(cell++, u[i], attr);  // ASCII, or a byte that is not UTF-8
      ++i;
      continue;
    }
    StoreCharacterCell(cell++, cp, attr);
    i += static_cast<size_t>(len);
  }
  if (cells >= 0)
    while (cell <= last) StoreCell(cell++, static_cast<uint8_t>(pad), attr);
}

void DRAW_BOX(int x1, int y1, int x2, int y2, uint8_t attr) {
  // Cells are computed without clipping columns: column 81 of row 1 would be cell 80, the start of
  // row 2.
  auto put = [attr](int c, int r, uint8_t ch) { FASTDISPLAY(c, r, attr, std::string(1, static_cast<char>(ch))); };
  put(x1, y2, 0xC8);
  put(x2, y2, 0xBC);
  put(x1, y1, 0xC9);
  put(x2, y1, 0xBB);
  for (int c = x1 + 1; c <= x2 - 1; ++c) {
    put(c, y1, 0xCD);
    put(c, y2, 0xCD);
  }
  for (int r = y1 + 1; r <= y2 - 1; ++r) {
    put(x1, r, 0xBA);
    put(x2, r, 0xBA);
  }
}

void VIDEO(bool) {}

// Narrows the corners in place; false means no cell is left, and callers must then stop.
static bool ClipRect(int& x1, int& y1, int& x2, int& y2) {
  if (x1 < 1) x1 = 1;
  if (y1 < 1) y1 = 1;
  if (x2 > ScreenCols) x2 = ScreenCols;
  if (y2 > ScreenRows) y2 = ScreenRows;
  return x1 <= x2 && y1 <= y2;
}

static void BlankRow(int x1, int x2, int row, uint8_t attr) {
  for (int c = x1; c <= x2; ++c) StoreCell((row - 1) * ScreenCols + c - 1, ' ', attr);
}

// Has no bounds check of its own, so it relies on corners already cut by ClipRect.
static void CopyRow(int x1, int x2, int fromRow, int toRow) {
  std::memmove(&VideoMemory[((toRow - 1) * ScreenCols + x1 - 1) * 2],
               &VideoMemory[((fromRow - 1) * ScreenCols + x1 - 1) * 2], static_cast<size_t>(x2 - x1 + 1) * 2);
  std::memmove(&CellPoints[(toRow - 1) * ScreenCols + x1 - 1], &CellPoints[(fromRow - 1) * ScreenCols + x1 - 1],
               static_cast<size_t>(x2 - x1 + 1) * sizeof(char32_t));
}

void ScrollRect(int x1, int y1, int x2, int y2, int lines, uint8_t attr) {
  if (!ClipRect(x1, y1, x2, y2)) return;
  int height = y2 - y1 + 1;
  // The height is that of the clipped rectangle, so a shift that leaves none of its visible rows
  // simply blanks it.
  if (lines == 0 || lines >= height || -lines >= height) {
    for (int r = y1; r <= y2; ++r) BlankRow(x1, x2, r, attr);
    return;
  }
  if (lines > 0) {
    for (int r = y1; r <= y2 - lines; ++r) CopyRow(x1, x2, r + lines, r);
    for (int r = y2 - lines + 1; r <= y2; ++r) BlankRow(x1, x2, r, attr);
  } else {
    int n = -lines;
    // Moving down needs the reverse order, bottom row first, for the same reason.
    for (int r = y2; r >= y1 + n; --r) CopyRow(x1, x2, r - n, r);
    for (int r = y1; r < y1 + n; ++r) BlankRow(x1, x2, r, attr);
  }
}

namespace {

// The part of each row of a rectangle that lies on the screen: copy(screen
// byte offset, buffer byte offset, bytes) for each, the buffer holding the
// whole rectangle row after row. A rectangle placed partly or wholly off the
// screen (a pop-up box placed by parameters) never reaches past its cells.
template <class Copy>
void ForEachRowOnScreen(int x1, int y1, int x2, int y2, Copy copy) {
  const int c1 = std::max(x1, 1), c2 = std::min(x2, ScreenCols);
  if (c1 > c2) return;
  // The width is the unclipped one, as the buffer also has room for off-screen cells. With x1 = -1
  // and x2 = 3 it is 5, and each buffer row's first two cells are skipped.
  const size_t width = static_cast<size_t>(x2 - x1 + 1);
  for (int r = std::max(y1, 1); r <= std::min(y2, ScreenRows); ++r) {
    const size_t cell = static_cast<size_t>((r - 1) * ScreenCols + c1 - 1);
    const size_t at = static_cast<size_t>(r - y1) * width + static_cast<size_t>(c1 - x1);
    copy(cell * 2, at * 2, static_cast<size_t>(c2 - c1 + 1) * 2);
  }
}

}  // namespace

void CopyRectOut(int x1, int y1, int x2, int y2, uint8_t* dest, char32_t* points) {
  // Must precede the size calculation, where a negative extent would turn into a huge unsigned
  // count.
  if (x2 < x1 || y2 < y1) return;
  const size_t cells = static_cast<size_t>(x2 - x1 + 1) * static_cast<size_t>(y2 - y1 + 1);
  std::memset(dest, 0, cells * 2);
  if (points) std::memset(points, 0, cells * sizeof(char32_t));
  ForEachRowOnScreen(x1, y1, x2, y2, [&](size_t screen, size_t at, size_t n) {
    std::memcpy(dest + at, &VideoMemory[screen], n);
    // Offsets arrive in bytes at two a cell, so halving them gives the index into the points.
    if (points) std::memcpy(points + at / 2, &CellPoints[screen / 2], n / 2 * sizeof(char32_t));
  });
}

void CopyRectIn(int x1, int y1, int x2, int y2, const uint8_t* src, const char32_t* points) {
  ForEachRowOnScreen(x1, y1, x2, y2, [&](size_t screen, size_t at, size_t n) {
    std::memcpy(&VideoMemory[screen], src + at, n);
    // The bytes were copied past StoreCell, so old points have to be cleared here or they would
    // hide the restored characters.
    if (points)
      std::memcpy(&CellPoints[screen / 2], points + at / 2, n / 2 * sizeof(char32_t));
    else
      std::memset(&CellPoints[screen / 2], 0, n / 2 * sizeof(char32_t));
  });
}

void GotoXY(int col, int row) {
  if (col < 1) col = 1;
  if (col > ScreenCols) col = ScreenCols;
  if (row < 1) row = 1;
  if (row > ScreenRows) row = ScreenRows;
  Cursor.col = col;
  Cursor.row = row;
}

void SetCursorType(int startLine, int endLine) {
  Cursor.startLine = startLine;
  Cursor.endLine = endLine;
}

void ClearScreen(uint8_t attr) {
  ScrollRect(1, 1, ScreenCols, ScreenRows, 0, attr);
  GotoXY(1, 1);
}
