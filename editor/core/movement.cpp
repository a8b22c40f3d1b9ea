#include "editor/core/movement.h"

#include "common/video.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/core/paint.h"
#include "editor/text/text_chars.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/files/second_file.h"
#include "editor/screen/screen.h"

namespace {

FileState& F() { return Ed.Active; }
int Width() { return Ed.Active.Win.Right - Ed.Active.Win.Left; }

// Puts the cursor on a screen column of its row.
void ToColumn(int x) { GotoXY(x, WhereY()); }
void ToRow(int y) { GotoXY(WhereX(), y); }

// Character i (1-based) of the cursor's line; positions past the end count
// as blanks.
uint8_t Ch(int i) {
  const LineRec* l = F().CurLine;
  return (i >= 1 && i <= l->len) ? l->text[i - 1] : ' ';
}

// Letters and digits; in a UTF-8 text its letters past ASCII too.
bool IsWordChar(uint8_t c) {
  if (c >= 128) return F().Form == TextForm::Utf8 && IsLetterCodePoint(TextCodePoint(F(), c));
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Paints one row of the active window from line l.
void PaintRow(int row, LineRec* l) {
  PaintWindow(row, row, Ed.Active.Win.Left, Ed.Active.Win.Right, F().LeftCol, l, Ed.Active.BlockMarked, &F());
}

// Scrolls the active window's rectangle: 1 moves the rows up, -1 down.
void ScrollActive(int lines) {
  ScrollWindow(Ed.Active.Win.Left + 1, Ed.Active.Win.Top, Ed.Active.Win.Right, Ed.Active.Win.Bottom, lines, Settings.TextColor);
}

}  // namespace

bool LinkedMoves() { return Ed.LinkWindows && Ed.Other.TopLine != nullptr; }

void RunLinked(void (*move)()) {
  if (!LinkedMoves()) return;
  SwitchWindows();
  move();
  SwitchWindows();
}

// ---------------------------------------------------------------- sideways

void CursorLeft() {
  if (WhereX() > Ed.Active.Win.Left + 1) {
    ToColumn(WhereX() - 1);
  } else if (F().LeftCol > 1) {
    SetLeftCol(Ed.Active, F().LeftCol - 1);
    PaintActiveWindow();
  }
}

void CursorRight() {
  if (WhereX() < Ed.Active.Win.Right) {
    ToColumn(WhereX() + 1);
  } else if (F().RightCol <= Ed.MaxLineLen) {
    SetLeftCol(Ed.Active, F().LeftCol + 1);
    PaintActiveWindow();
  }
}

void LineHome() {
  ToColumn(Ed.Active.Win.Left + 1);
  if (F().LeftCol > 1) {
    SetLeftCol(Ed.Active, 1);
    PaintActiveWindow();
  }
}

void LineEnd() {
  LineRec* l = F().CurLine;
  int n = l->len;
  while (n > 0 && l->text[n - 1] == ' ') --n;
  CutLine(F(), l, n);  // the blanks after the line's end go
  if (n > F().RightCol - 2) {
    // The place after the last character is right of the view: bring it to
    // the last column (on the last character when the line is full).
    int right = (n == Ed.MaxLineLen) ? Ed.MaxLineLen + 1 : n + 2;
    SetLeftCol(Ed.Active, right - Width());
    ToColumn(Ed.Active.Win.Right);
    PaintActiveWindow();
    if (Ed.ScreenMode != Mode::Full) PaintOtherWindow();
  } else if (n <= F().LeftCol) {
    if (n == 0) {
      SetLeftCol(Ed.Active, 1);
      ToColumn(Ed.Active.Win.Left + 1);
    } else {
      SetLeftCol(Ed.Active, n);
      ToColumn(Ed.Active.Win.Left + 2);
    }
    PaintActiveWindow();
  } else {
    ToColumn(n + 1 - F().LeftCol + Ed.Active.Win.Left + 1);
  }
}

// ---------------------------------------------------------------- up and down

void LineUp() {
  FileState& f = F();
  if (WhereY() > Ed.Active.Win.Top) {
    ToRow(WhereY() - 1);
  } else if (f.TopLine->prev) {
    f.TopLine = f.TopLine->prev;
    ScrollActive(-1);
    PaintRow(Ed.Active.Win.Top, f.TopLine);
  }
  if (f.CurLine->prev) f.CurLine = f.CurLine->prev;
}

void CursorUp() {
  if (F().CurLine->number == 1) PageBack();
  LineUp();
  RunLinked(LineUp);
}

void LineDown() {
  FileState& f = F();
  if (!f.TopLine->next) return;
  int y = WhereY();
  if (f.CurLine->next && y < Ed.Active.Win.Bottom - 1) {
    f.CurLine = f.CurLine->next;
    ToRow(y + 1);
    return;
  }
  // The window scrolls up by one line; on the last line the cursor rides up
  // with it until that line reaches the top row.
  if ((y > Ed.Active.Win.Bottom - 1 || !f.CurLine->next) && y > Ed.Active.Win.Top) ToRow(y - 1);
  if (f.CurLine->next) f.CurLine = f.CurLine->next;
  f.TopLine = f.TopLine->next;
  ScrollActive(1);
  if (f.CurLine != f.LastLine) PaintRow(Ed.Active.Win.Bottom, f.CurLine->next);
}

void CursorDown() {
  if (F().LastLine->number <= F().CurLine->number + 1) PageForward();  // on the last line or the one before it
  LineDown();
  RunLinked(LineDown);
}

// ---------------------------------------------------------------- pages

void PageUpWindow() {
  FileState& f = F();
  if (f.TopLine->number == 1) {
    f.CurLine = f.TopLine;
    ToRow(Ed.Active.Win.Top);
  } else {
    for (int i = 0; i < Ed.Active.Win.Bottom - Ed.Active.Win.Top; ++i) {
      if (!f.TopLine->prev) break;
      f.TopLine = f.TopLine->prev;
      f.CurLine = f.CurLine->prev;
    }
  }
  // Painted in both cases: an earlier page move may have left the window
  // half painted for this key.
  PaintActiveWindow();
}

void PageUp() {
  if (F().TopLine->number < Ed.Active.Win.Bottom - Ed.Active.Win.Top + 1) PageBack();
  PageUpWindow();
  RunLinked(PageUpWindow);
}

void PageDownWindow() {
  FileState& f = F();
  if (f.TopLine->next) {
    for (int i = 0; i < Ed.Active.Win.Bottom - Ed.Active.Win.Top; ++i) {
      if (!f.TopLine->next) break;
      f.TopLine = f.TopLine->next;
      if (f.CurLine->next)
        f.CurLine = f.CurLine->next;
      else
        ToRow(WhereY() - 1);
    }
  }
  PaintActiveWindow();
}

void PageDown() {
  if (F().LastLine->number - F().TopLine->number < 2 * (Ed.Active.Win.Bottom - Ed.Active.Win.Top + 1)) PageForward();
  PageDownWindow();
  if (LinkedMoves()) {
    SwitchWindows();
    if (F().LastLine->number - F().CurLine->number < 25) PageForward();
    PageDownWindow();
    SwitchWindows();
  }
}

// ---------------------------------------------------------------- window and file ends

void WindowTop() {
  F().CurLine = F().TopLine;
  ToRow(Ed.Active.Win.Top);
}

void WindowBottom() {
  FileState& f = F();
  f.CurLine = f.TopLine;
  int row = Ed.Active.Win.Top;
  while (row < Ed.Active.Win.Bottom - 1 && f.CurLine->next) {
    ++row;
    f.CurLine = f.CurLine->next;
  }
  ToRow(row);
}

void FileTop() {
  FileState& f = F();
  f.TopLine = FirstLine(f.TopLine);
  PaintActiveWindow();
  f.CurLine = f.TopLine;
  GotoXY(Ed.Active.Win.Left + 1, Ed.Active.Win.Top);
}

void FileBottom() {
  FileState& f = F();
  f.TopLine = f.LastLine;
  for (int i = 0; i < Ed.Active.Win.Bottom - Ed.Active.Win.Top && f.TopLine->prev; ++i) f.TopLine = f.TopLine->prev;
  PaintActiveWindow();
  f.CurLine = f.TopLine;
  GotoXY(Ed.Active.Win.Left + 1, Ed.Active.Win.Top);
}

// ---------------------------------------------------------------- tab steps

void TabRight() {
  int t = Settings.TabSpacing;
  int x = WhereX();
  if (x == Ed.Active.Win.Right && F().RightCol == Ed.MaxLineLen) return;
  if (x + t - 1 < Ed.Active.Win.Right) {
    ToColumn(x + t);
    return;
  }
  for (int i = 0; i < t; ++i) {
    if (x < Ed.Active.Win.Right)
      ++x;
    else if (F().RightCol <= Ed.MaxLineLen)
      SetLeftCol(Ed.Active, F().LeftCol + 1);
  }
  ToColumn(x);
  PaintActiveWindow();
}

void TabLeft() {
  int t = Settings.TabSpacing;
  int x = WhereX();
  if (x - t > Ed.Active.Win.Left) {
    ToColumn(x - t);
    return;
  }
  for (int i = 0; i < t; ++i) {
    if (x > Ed.Active.Win.Left + 1)
      --x;
    else if (F().LeftCol > 1)
      SetLeftCol(Ed.Active, F().LeftCol - 1);
  }
  ToColumn(x);
  PaintActiveWindow();
}

// ---------------------------------------------------------------- word steps

void WordLeft() {
  if (CurrentColumn() == 1 && !F().CurLine->prev) return;
  // At a line's start: up to the end of the previous line, skipping empty ones.
  do {
    if (CurrentColumn() == 1) {
      CursorUp();
      LineEnd();
      while (CurrentColumn() > 1 && !IsWordChar(Ch(CurrentColumn() - 1))) CursorLeft();
    }
  } while (CurrentColumn() == 1 && F().CurLine->prev);
  CursorLeft();
  while (CurrentColumn() > 1 && !IsWordChar(Ch(CurrentColumn() - 1))) CursorLeft();
  while (CurrentColumn() > 1 && IsWordChar(Ch(CurrentColumn() - 1))) CursorLeft();
}

void WordRight() {
  auto len = [] { return static_cast<int>(F().CurLine->len); };
  CursorRight();
  while (IsWordChar(Ch(CurrentColumn())) && len() > CurrentColumn()) CursorRight();
  while (!IsWordChar(Ch(CurrentColumn())) && len() > CurrentColumn()) CursorRight();
  // Past the line's end: on to the first word of a following line.
  do {
    if (len() <= CurrentColumn()) {
      if (F().CurLine->next) CursorDown();
      LineHome();
      while (!IsWordChar(Ch(CurrentColumn())) && len() > CurrentColumn()) CursorRight();
    }
  } while (len() == CurrentColumn() && F().CurLine->next);
}

// ---------------------------------------------------------------- linked forms

void LinkedLineHome() { LineHome(); RunLinked(LineHome); }
void LinkedCursorLeft() { CursorLeft(); RunLinked(CursorLeft); }
void LinkedCursorRight() { CursorRight(); RunLinked(CursorRight); }
void LinkedLineEnd() { LineEnd(); RunLinked(LineEnd); }
void LinkedWindowTop() { WindowTop(); RunLinked(WindowTop); }
void LinkedWindowBottom() { WindowBottom(); RunLinked(WindowBottom); }
void LinkedFileTop() { FileTop(); RunLinked(FileTop); }
void LinkedFileBottom() { FileBottom(); RunLinked(FileBottom); }
