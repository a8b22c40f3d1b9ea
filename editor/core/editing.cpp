#include "editor/core/editing.h"

#include <algorithm>
#include <cstring>

#include "common/heap.h"
#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/core/movement.h"
#include "editor/core/paint.h"
#include "editor/text/text_change.h"
#include "editor/text/text_chars.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/screen/screen.h"

namespace {

FileState& F() { return Ed.Active; }

void ToColumn(int x) { GotoXY(x, WhereY()); }

// Character operations on a line of the active file; columns are 1-based.
void InsertAt(LineRec* l, int col, uint8_t ch) {
  const char c = static_cast<char>(ch);
  InsertChars(F(), l, col, std::string_view(&c, 1));
}

void DeleteAt(LineRec* l, int col) { DeleteChars(F(), l, col, 1); }

void AppendBlanksTo(LineRec* l, int length) { PadLine(F(), l, length); }

// Drops trailing blanks; true when there were any.
bool DropTrailingBlanks(LineRec* l) {
  int n = l->len;
  while (n > 0 && l->text[n - 1] == ' ') --n;
  if (n == l->len) return false;
  CutLine(F(), l, n);
  return true;
}

// A one-line block whose end came to lie before its start holds nothing.
void UnmarkEmptyBlock() {
  if (Ed.BlockStart == Ed.BlockEnd && Ed.BlockEndCol < Ed.BlockStartCol) Ed.Active.BlockMarked = false;
}

// The character at column c of l is about to go: block columns after it
// move one left. An end column that reaches 0 moves the end to the end of
// the line before.
void BlockFollowsDeletedChar(LineRec* l, int c) {
  if (!Ed.Active.BlockMarked) return;
  if (l == Ed.BlockStart && c < Ed.BlockStartCol) --Ed.BlockStartCol;
  if (l == Ed.BlockEnd && c <= Ed.BlockEndCol) {
    --Ed.BlockEndCol;
    if (Ed.BlockEndCol == 0 && Ed.BlockEnd != Ed.BlockStart && Ed.BlockEnd->prev) {
      Ed.BlockEnd = Ed.BlockEnd->prev;
      Ed.BlockEndCol = Ed.BlockEnd->len;
    }
  }
  UnmarkEmptyBlock();
}

// Del past the end of CurLine: the next line (or as much of it as fits)
// moves up behind the text.
void JoinNextLine(int c) {
  FileState& f = F();
  LineRec* l = f.CurLine;
  LineRec* n = l->next;
  // Joined text begins right after the text, or one column before a cursor
  // standing further out.
  AppendBlanksTo(l, c - 2);
  int joinAt = l->len;
  if (joinAt + n->len > Ed.MaxLineLen) {
    int k = Ed.MaxLineLen - joinAt;
    // Block ends on the next line keep to their characters, moved up or not.
    if (Ed.Active.BlockMarked) {
      if (n == Ed.BlockStart) {
        if (Ed.BlockStartCol <= k) {
          Ed.BlockStart = l;
          Ed.BlockStartCol += joinAt;
        } else {
          Ed.BlockStartCol -= k;
        }
      }
      if (n == Ed.BlockEnd) {
        if (Ed.BlockEndCol <= k) {
          Ed.BlockEnd = l;
          Ed.BlockEndCol += joinAt;
        } else {
          Ed.BlockEndCol -= k;
        }
      }
      UnmarkEmptyBlock();
    }
    InsertChars(f, l, joinAt + 1, std::string_view(reinterpret_cast<const char*>(n->text), static_cast<size_t>(k)));
    DeleteChars(f, n, 1, k);
    PaintActiveWindow();
    f.Modified = true;
    return;
  }
  // The whole next line moves up and its record goes. Block ends on it move
  // along even when no block is marked, so that none points at the freed record.
  if (n == Ed.BlockStart) {
    Ed.BlockStart = l;
    Ed.BlockStartCol += joinAt;
  }
  if (n == Ed.BlockEnd) {
    Ed.BlockEnd = l;
    Ed.BlockEndCol += joinAt;
  }
  if (Ed.Active.BlockMarked) UnmarkEmptyBlock();
  JoinNext(f, l);
  PaintActiveWindow();
  f.Modified = true;
  GotoXY(WhereX(), Ed.Active.Win.Top + l->number - f.TopLine->number);
}

// Enter in overwrite mode changes nothing: the cursor goes to the next
// line's first column.
void NextLineStart() {
  FileState& f = F();
  if (f.LeftCol != 1) {
    SetLeftCol(Ed.Active, 1);
    PaintActiveWindow();
  }
  int y = WhereY();
  if (f.CurLine == f.LastLine) {
    GotoXY(Ed.Active.Win.Left + 1, y);
  } else if (y >= Ed.Active.Win.Bottom - 1) {
    f.TopLine = f.TopLine->next;
    f.CurLine = f.CurLine->next;
    PaintActiveWindow();
    GotoXY(Ed.Active.Win.Left + 1, y);
  } else {
    f.CurLine = f.CurLine->next;
    GotoXY(Ed.Active.Win.Left + 1, y + 1);
  }
}

}  // namespace

std::string FullLineMessage() {
  return "Text line exceeds the specified " + std::to_string(Ed.MaxLineLen).substr(0, 3) + " characters!";
}

void PadToCursor(int k) { AppendBlanksTo(F().CurLine, CurrentColumn() - k); }

void TypeChar(uint8_t pc) {
  const int b = TextByteOfPc(F(), pc);
  if (b < 0) {
    ShowMessage(Settings.ControlColor, TableFullMessage(), MessageEnd::StandingText, MessageSound::Beep);
    return;
  }
  TypeTextByte(static_cast<uint8_t>(b));
}

void TypeCodePoint(char32_t cp) {
  const int b = TextByteFor(F(), cp);
  if (b < 0) {
    // A PC text has no byte for it; a UTF-8 text's table is full.
    ShowMessage(Settings.ControlColor,
                F().Form == TextForm::Pc ? "Character not in the PC character set!" : TableFullMessage(),
                MessageEnd::StandingText, MessageSound::Beep);
    return;
  }
  TypeTextByte(static_cast<uint8_t>(b));
}

void TypeTextByte(uint8_t ch) {
  FileState& f = F();
  LineRec* l = f.CurLine;
  int c = CurrentColumn();
  bool changed = false;
  if (f.InsertMode) {
    if (l->len == Ed.MaxLineLen) changed = DropTrailingBlanks(l);
    if (l->len < Ed.MaxLineLen) {
      PadToCursor(1);
      InsertAt(l, c, ch);
      changed = true;
      if (Ed.Active.BlockMarked) {
        if (l == Ed.BlockStart && c < Ed.BlockStartCol) ++Ed.BlockStartCol;
        if (l == Ed.BlockEnd && c <= Ed.BlockEndCol) ++Ed.BlockEndCol;
      }
    } else {
      ShowMessage(Settings.ControlColor, FullLineMessage(), MessageEnd::StandingText, MessageSound::Beep);
      // Keys typed blindly into a full line are not applied afterwards.
      FlushTypeAhead();
    }
  } else {
    PadToCursor(0);
    const char typed = static_cast<char>(ch);
    ReplaceChars(f, l, c, 1, std::string_view(&typed, 1));
    changed = true;
  }
  if (changed) f.Modified = true;
  // On the window's last column the view moves instead of the cursor.
  if (WhereX() == Ed.Active.Win.Right && f.RightCol < Ed.MaxLineLen + 1) {
    SetLeftCol(Ed.Active, f.LeftCol + 1);
    PaintActiveWindow();
    return;
  }
  PaintCursorRow(Ed.Active);
  bool full = f.InsertMode && l->len == Ed.MaxLineLen;
  if (!full && WhereX() != Ed.Active.Win.Right) ToColumn(WhereX() + 1);
}

void ToggleInsert() {
  FileState& f = F();
  if (f.InsertMode) {
    f.InsertStatus = "OvrW";
    SetEditCursorShape(false);
  } else {
    f.InsertStatus = "Isrt";
    SetEditCursorShape(true);
  }
  f.InsertMode = !f.InsertMode;
  FASTDISPLAY(45, 25, Settings.ControlColor, f.InsertStatus);
}

void DeleteLeft() {
  FileState& f = F();
  bool viewMoved = false;
  if (WhereX() > Ed.Active.Win.Left + 1) {
    ToColumn(WhereX() - 1);
  } else if (f.LeftCol > 1) {
    SetLeftCol(Ed.Active, f.LeftCol - 1);
    viewMoved = true;
  }
  LineRec* l = f.CurLine;
  int c = CurrentColumn();
  if (c <= l->len) {
    BlockFollowsDeletedChar(l, c);
    DeleteAt(l, c);
    f.Modified = true;
  }
  if (viewMoved)
    PaintActiveWindow();
  else
    PaintCursorRow(Ed.Active);
}

void DeleteAtCursor() {
  FileState& f = F();
  LineRec* l = f.CurLine;
  int c = CurrentColumn();
  if (l->len < c && l != f.LastLine) {
    JoinNextLine(c);
    return;
  }
  if (l->len == 0) {
    // An empty last line goes; the only line of a file just stays empty.
    BlockLeavesLine(l);
    f.CurLine = DeleteLine(l);
    return;
  }
  // Past the end of the last line there is nothing to delete.
  if (c > l->len) return;
  BlockFollowsDeletedChar(l, c);
  DeleteAt(l, c);
  PaintCursorRow(Ed.Active);
  f.Modified = true;
}

int IndentColumn(const LineRec* line) {
  int i = 1;
  while (i <= line->len && line->text[i - 1] == ' ') ++i;
  if (i > line->len) i = 1;
  return Ed.Active.Win.Left + i;
}

bool SplitLine(SplitKind kind) {
  FileState& f = F();
  if (HeapFreeBytes() < 2 * static_cast<uint32_t>(Ed.LineRecSize)) MakeRoom(Settings.OverflowRecs, WhichFile::Active);
  if (!MemoryCheck(MemoryFull::Terminated)) return false;
  int c = CurrentColumn();
  LineRec* o = f.CurLine;
  // The new line keeps the text from the cursor on (none for a new line after).
  LineRec* n = kind == SplitKind::AtCursor ? SplitAt(f, o, c) : InsertLine(f, o, {});
  if (!n) return false;
  f.CurLine = n;
  if (kind == SplitKind::AtCursor && c > 1) {
    // Auto-indent: the new line starts under the old line's first non-blank.
    int i = 1;
    while (i < Ed.MaxLineLen && i <= o->len && o->text[i - 1] == ' ') ++i;
    if (o->len < i) {
      CutLine(f, o, 0);  // a line of blanks is left empty
      i = 1;
    } else if (o->text[i - 1] == 0) {
      i = 1;
    }
    const int blanks = std::min(i - 1, Ed.MaxLineLen - n->len);
    if (blanks > 0) InsertChars(f, n, 1, std::string(static_cast<size_t>(blanks), ' '));
  }
  int y = WhereY();
  if (y >= Ed.Active.Win.Bottom - 1 && f.TopLine != f.LastLine)
    f.TopLine = f.TopLine->next;  // the window scrolls, the cursor row stays
  else
    GotoXY(Ed.Active.Win.Left + 1, y + 1);
  SetLeftCol(Ed.Active, 1);
  return true;
}

void EnterKey() {
  FileState& f = F();
  if (!f.InsertMode) {
    NextLineStart();
    return;
  }
  if (HeapFreeBytes() < 2 * static_cast<uint32_t>(Ed.LineRecSize)) MakeRoom(Settings.WorkSpace, WhichFile::Active);
  if (!MemoryCheck(MemoryFull::Terminated)) return;
  int oldCol = CurrentColumn();
  if (!SplitLine(SplitKind::AtCursor)) return;
  LineRec* p = f.CurLine->prev;
  int x = IndentColumn(p);
  if (x > Ed.Active.Win.Right) {
    // An indentation wider than the window: scroll so that it shows.
    SetLeftCol(Ed.Active, x - Ed.Active.Win.Right + 1);
    x = Ed.Active.Win.Right;
  }
  ToColumn(x);
  int newCol = CurrentColumn();
  if (Ed.Active.BlockMarked) {
    if (p == Ed.BlockStart && Ed.BlockStartCol > oldCol) {
      Ed.BlockStart = f.CurLine;
      Ed.BlockStartCol += newCol - oldCol;
    }
    if (p == Ed.BlockEnd && Ed.BlockEndCol >= oldCol) {
      Ed.BlockEnd = f.CurLine;
      Ed.BlockEndCol += newCol - oldCol;
    }
  }
  PaintActiveWindow();
  f.Modified = true;
}

void DeleteToLineEnd() {
  FileState& f = F();
  LineRec* l = f.CurLine;
  int c = CurrentColumn();
  if (l->len < c) return;
  CutLine(f, l, c - 1);
  PaintCursorRow(Ed.Active);
  f.Modified = true;
}

void BlockLeavesLine(LineRec* l) {
  if (l == Ed.BlockStart && Ed.BlockStart == Ed.BlockEnd) {
    ClearBlock();
  } else if (l == Ed.BlockStart) {
    if (Ed.Active.BlockMarked && l->next) {
      Ed.BlockStart = l->next;
      UnmarkEmptyBlock();
    } else {
      ClearBlock();  // an end set without a marked block is not kept dangling
    }
  } else if (l == Ed.BlockEnd) {
    if (Ed.Active.BlockMarked && l->prev) {
      Ed.BlockEnd = l->prev;
      UnmarkEmptyBlock();
    } else {
      ClearBlock();
    }
  }
}

void DeleteCurrentLine() {
  FileState& f = F();
  BlockLeavesLine(f.CurLine);
  f.CurLine = DeleteLine(f.CurLine);
}

void ConvertCase(bool upper) {
  WriteField(1, MessageRow, 1, Settings.ControlColor,
             upper ? "Converting to upper case..." : "Converting to lower case...");
  // Only the lines in memory: those in an overflow file stay as they are.
  LineRec* l = Ed.Active.TopLine ? FirstLine(Ed.Active.TopLine) : nullptr;
  size_t unturned = 0;  // letters of a UTF-8 text whose other case the full table cannot take
  for (; l; l = l->next) {
    std::string t = LineText(l);
    for (char& ch : t) {
      const uint8_t c = static_cast<uint8_t>(ch);
      ch = static_cast<char>(upper ? TextUpper(F(), c) : TextLower(F(), c));
      if (static_cast<uint8_t>(ch) == c && c >= 128 && F().Form == TextForm::Utf8) {
        const char32_t cp = TextCodePoint(F(), c);
        if ((upper ? UpperCodePoint(cp) : LowerCodePoint(cp)) != cp) ++unturned;
      }
    }
    SetText(Ed.Active, l, t);
  }
  Ed.Active.Modified = true;
  if (unturned > 0)
    ShowMessage(Settings.ControlColor,
                std::to_string(unturned) + " letters not turned: the text holds 128 kinds already!",
                MessageEnd::StandingText, MessageSound::Beep);
}
