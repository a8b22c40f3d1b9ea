// Full, Horizontal and Vertical modes and the divider moves. The active
// window always shows the active file; in a split the other window shows the
// other file with its kept cursor (Ed.Other.CursorX, CursorY). After every
// change each file's CurLine is the line on its cursor's row.
#include "editor/core/screen_modes.h"

#include "common/video.h"
#include "editor/core/paint.h"

namespace {

// Divider limits: rows 4..19, columns 8..72 (F6 V picks from 9 on).
constexpr int LowestSplitRow = EditTop + 3, HighestSplitRow = EditBottom - 4;
constexpr int LowestSplitCol = EditLeft + 8, HighestSplitCol = EditRight - 8;

int Width(const FileState& f) { return f.Win.Right - f.Win.Left; }

// RightCol follows the window's width.
void FollowWidth(FileState& f) { f.RightCol = f.LeftCol + Width(f); }

// A window that became wider may show past MaxLineLen: the excess comes off
// its left, and the cursor column x moves right so that it stays on the same
// text column. (A divider move widens a window too, one column at a time.)
void AdjustWidth(FileState& f, int& x) {
  const int edge = Ed.MaxLineLen + 1;
  if (f.LeftCol + Width(f) > edge) {
    const int excess = f.LeftCol + Width(f) - edge;
    f.RightCol = edge;
    f.LeftCol = edge - Width(f);
    x += excess;
  } else {
    FollowWidth(f);
  }
}

// A window's cursor on its second row with the line after the top one, or on
// the top row when the top line is the last.
void CursorToSecondRow(FileState& f, int& y) {
  if (f.TopLine->next) {
    f.CurLine = f.TopLine->next;
    y = f.Win.Top + 1;
  } else {
    f.CurLine = f.TopLine;
    y = f.Win.Top;
  }
}

// Cursor columns right of the vertical divider go back to the left window's
// columns, as the window they are in moves to the left edge.
void LeaveVertical(int& x) {
  if (x > Ed.SplitCol) x -= Ed.SplitCol;
  if (Ed.Other.CursorX > Ed.SplitCol) Ed.Other.CursorX -= Ed.SplitCol;
}

void ToFull(int& x, int& y) {
  FileState& a = Ed.Active;
  FileState& o = Ed.Other;
  a.Win = o.Win = WindowGeom{EditTop, EditBottom, EditLeft, EditRight};
  if (Ed.ScreenMode == Mode::Horizontal) {
    if (y > Ed.SplitRow) y -= Ed.SplitRow;
    if (o.CursorY > Ed.SplitRow) o.CursorY -= Ed.SplitRow;
  } else if (Ed.ScreenMode == Mode::Vertical) {
    LeaveVertical(x);
  }
  Ed.ScreenMode = Mode::Full;
  AdjustWidth(a, x);
  AdjustWidth(o, o.CursorX);
  GotoXY(x, y);
  PaintActiveWindow();
}

void ToHorizontal(int& x, int& y) {
  FileState& a = Ed.Active;
  FileState& o = Ed.Other;
  Ed.SplitRow = (y >= LowestSplitRow && y <= HighestSplitRow) ? y : (EditBottom - EditTop) / 2 + 1;
  o.Win = WindowGeom{Ed.SplitRow + 1, EditBottom, EditLeft, EditRight};
  CursorToSecondRow(o, o.CursorY);
  a.Win = WindowGeom{EditTop, Ed.SplitRow - 1, EditLeft, EditRight};
  CursorToSecondRow(a, y);
  if (Ed.ScreenMode == Mode::Vertical) LeaveVertical(x);
  AdjustWidth(a, x);
  AdjustWidth(o, o.CursorX);
  Ed.ScreenMode = Mode::Horizontal;
  GotoXY(x, y);
  Repaint(RepaintArea::Text);
}

void ToVertical(int& x, int& y) {
  FileState& a = Ed.Active;
  FileState& o = Ed.Other;
  Ed.SplitCol = (x >= LowestSplitCol + 1 && x <= HighestSplitCol) ? x : (EditRight - EditLeft) / 2;
  a.Win = WindowGeom{EditTop, EditBottom, EditLeft, Ed.SplitCol - 1};
  o.Win = WindowGeom{EditTop, EditBottom, Ed.SplitCol, EditRight};
  FollowWidth(a);
  FollowWidth(o);
  o.CursorX = Ed.SplitCol + 1;
  CursorToSecondRow(o, o.CursorY);
  CursorToSecondRow(a, y);
  x = EditLeft + 1;
  Ed.ScreenMode = Mode::Vertical;
  GotoXY(x, y);
  Repaint(RepaintArea::Text);
}

// The upper window is the active one (Horizontal), the left one (Vertical).
bool ActiveFirst() { return Ed.Active.Win.Top == EditTop && Ed.Active.Win.Left == EditLeft; }

}  // namespace

void ScreenModeCommand(Mode mode) {
  int x = WhereX(), y = WhereY();
  if (mode == Mode::Full) ToFull(x, y);
  if (mode == Mode::Horizontal) ToHorizontal(x, y);
  if (mode == Mode::Vertical) ToVertical(x, y);
}

void DividerBackCommand() {
  FileState& a = Ed.Active;
  FileState& o = Ed.Other;
  int x = WhereX(), y = WhereY();
  if (Ed.ScreenMode == Mode::Vertical && Ed.SplitCol > LowestSplitCol) {
    if (!ActiveFirst()) {
      // The right window gains the divider's column; the left one gives up
      // its last column to the divider.
      --a.Win.Left;
      if (o.CursorX == o.Win.Right) --o.CursorX;
      --o.Win.Right;
      if (a.LeftCol == 1)
        --x;  // the text moves left with the window's edge
      else
        --a.LeftCol;  // the text keeps its columns; one more comes into view
      AdjustWidth(a, x);
      AdjustWidth(o, o.CursorX);
      GotoXY(x, y);
      PaintActiveWindow();
    } else {
      if (x == a.Win.Right) --x;
      --a.Win.Right;
      --o.Win.Left;
      if (o.LeftCol == 1)
        --o.CursorX;
      else
        --o.LeftCol;
      AdjustWidth(a, x);
      AdjustWidth(o, o.CursorX);
      GotoXY(x, y);
      PaintOtherWindow();
    }
    --Ed.SplitCol;
    DrawDivider();
  } else if (Ed.ScreenMode == Mode::Horizontal && Ed.SplitRow > LowestSplitRow) {
    --Ed.SplitRow;
    if (ActiveFirst()) {
      // The upper window gives its last row to the divider; the lower one
      // takes the old divider row, so its lines all stand one row higher.
      --a.Win.Bottom;
      --o.Win.Top;
      if (y > a.Win.Bottom - 1 && a.CurLine->prev) {
        --y;
        a.CurLine = a.CurLine->prev;
      }
      --o.CursorY;
      GotoXY(x, y);
      PaintOtherWindow();
    } else {
      --a.Win.Top;
      --o.Win.Bottom;
      --y;
      if (o.CursorY > o.Win.Bottom - 1 && o.CurLine->prev) {
        --o.CursorY;
        o.CurLine = o.CurLine->prev;
      }
      GotoXY(x, y);
      PaintActiveWindow();
    }
  }
}

void DividerOnCommand() {
  FileState& a = Ed.Active;
  FileState& o = Ed.Other;
  int x = WhereX(), y = WhereY();
  if (Ed.ScreenMode == Mode::Vertical && Ed.SplitCol < HighestSplitCol) {
    ++Ed.SplitCol;
    if (!ActiveFirst()) {
      ++a.Win.Left;
      ++o.Win.Right;
      if (x == a.Win.Left) ++x;  // it stood on the new divider
    } else {
      ++a.Win.Right;
      ++o.Win.Left;
      if (o.CursorX == o.Win.Left) ++o.CursorX;
    }
    AdjustWidth(a, x);
    AdjustWidth(o, o.CursorX);
    GotoXY(x, y);
    Repaint(RepaintArea::Text);
  } else if (Ed.ScreenMode == Mode::Horizontal && Ed.SplitRow < HighestSplitRow) {
    const int newDivider = Ed.SplitRow + 1;
    if (ActiveFirst()) {
      // The lower window gives its top row to the divider: its lines all
      // stand one row lower.
      ++a.Win.Bottom;
      ++o.Win.Top;
      if (o.CursorY == newDivider)
        ++o.CursorY;
      else if (o.CurLine->prev)
        o.CurLine = o.CurLine->prev;
    } else {
      ++a.Win.Top;
      ++o.Win.Bottom;
      if (y == newDivider)
        ++y;
      else if (a.CurLine->prev)
        a.CurLine = a.CurLine->prev;
    }
    Ed.SplitRow = newDivider;
    GotoXY(x, y);
    Repaint(RepaintArea::Text);
  }
}
