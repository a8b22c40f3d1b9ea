#include "common/video.h"

#include <cstring>

uint8_t VideoMemory[ScreenCells * 2];
CursorState Cursor;

void StoreCell(int cellIndex, uint8_t ch, uint8_t attr) {
  if (cellIndex < 0 || cellIndex >= ScreenCells) return;
  VideoMemory[cellIndex * 2] = ch;
  VideoMemory[cellIndex * 2 + 1] = attr;
}

void FASTDISPLAY(int col, int row, uint8_t attr, const std::string& text) {
  size_t n = text.size() < 80 ? text.size() : 80;
  int cell = (row - 1) * ScreenCols + (col - 1);
  for (size_t i = 0; i < n; ++i) StoreCell(cell + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

void DRAW_BOX(int x1, int y1, int x2, int y2, uint8_t attr) {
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

static void CopyRow(int x1, int x2, int fromRow, int toRow) {
  std::memmove(&VideoMemory[((toRow - 1) * ScreenCols + x1 - 1) * 2],
               &VideoMemory[((fromRow - 1) * ScreenCols + x1 - 1) * 2], static_cast<size_t>(x2 - x1 + 1) * 2);
}

void ScrollRect(int x1, int y1, int x2, int y2, int lines, uint8_t attr) {
  if (!ClipRect(x1, y1, x2, y2)) return;
  int height = y2 - y1 + 1;
  if (lines == 0 || lines >= height || -lines >= height) {
    for (int r = y1; r <= y2; ++r) BlankRow(x1, x2, r, attr);
    return;
  }
  if (lines > 0) {
    for (int r = y1; r <= y2 - lines; ++r) CopyRow(x1, x2, r + lines, r);
    for (int r = y2 - lines + 1; r <= y2; ++r) BlankRow(x1, x2, r, attr);
  } else {
    int n = -lines;
    for (int r = y2; r >= y1 + n; --r) CopyRow(x1, x2, r - n, r);
    for (int r = y1; r < y1 + n; ++r) BlankRow(x1, x2, r, attr);
  }
}

void CopyRectOut(int x1, int y1, int x2, int y2, uint8_t* dest) {
  size_t w = static_cast<size_t>(x2 - x1 + 1) * 2;
  for (int r = y1; r <= y2; ++r, dest += w) std::memcpy(dest, &VideoMemory[((r - 1) * ScreenCols + x1 - 1) * 2], w);
}

void CopyRectIn(int x1, int y1, int x2, int y2, const uint8_t* src) {
  size_t w = static_cast<size_t>(x2 - x1 + 1) * 2;
  for (int r = y1; r <= y2; ++r, src += w) std::memcpy(&VideoMemory[((r - 1) * ScreenCols + x1 - 1) * 2], src, w);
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
