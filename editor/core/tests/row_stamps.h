// Row stamps for repaint tests: each row of the edit area is filled with a
// character of its own, so that after a command a row shows whether it was
// left alone, moved by a scroll (another row's stamp) or painted (no stamp).
#pragma once
#include <string>

#include "common/video.h"

inline void StampRows(int top = 1, int bottom = 23) {
  for (int r = top; r <= bottom; ++r) FASTDISPLAY(1, r, 0x07, std::string(80, static_cast<char>(0xA0 + r)));
}

// The row whose stamp row r shows whole, 0 when it shows none.
inline int RowStamp(int r) {
  uint8_t ch = CellChar(1, r);
  if (ch <= 0xA0 || ch > 0xA0 + 25) return 0;
  for (int c = 1; c <= 80; ++c)
    if (CellChar(c, r) != ch) return 0;
  return ch - 0xA0;
}
