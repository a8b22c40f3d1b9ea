// The cursor's column and the view's columns and rows of a file.
#include "editor/core/view.h"

#include <algorithm>

#include "common/video.h"

// Maps between text columns and screen cells through LeftCol and the window's edges, moving the
// view when its target lies outside.
int CurrentColumn() { return Ed.Active.LeftCol - 1 + (WhereX() - Ed.Active.Win.Left); }

void SetLeftCol(FileState& f, int leftCol) {
  f.LeftCol = leftCol;
  f.RightCol = leftCol + (f.Win.Right - f.Win.Left);
}

void PlaceCursor(FileState& f, LineRec* l, int col) {
  const WindowGeom& w = f.Win;
  f.CurLine = l;
  int row = w.Top + l->number - f.TopLine->number;
  // The bottom row counts as outside too; a line with a predecessor then lands on row two.
  if (l->number < f.TopLine->number || row > w.Bottom - 1) {
    if (!l->prev) {
      f.TopLine = l;
      row = w.Top;
    } else {
      f.TopLine = l->prev;
      row = w.Top + 1;
    }
  }
  col = std::max(col, 1);
  // At width 80 and LeftCol 1, column 81 gives LeftCol 2.
  if (col < f.LeftCol)
    SetLeftCol(f, col);
  else if (col >= f.RightCol)
    SetLeftCol(f, col + 1 - (w.Right - w.Left));
  GotoXY(w.Left + col - f.LeftCol + 1, row);
}
