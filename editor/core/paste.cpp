#include "editor/core/paste.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "common/heap.h"
#include "common/keyboard.h"
#include "config/settings.h"
#include "editor/core/editing.h"
#include "editor/core/line_store.h"
#include "editor/core/line_tabs.h"
#include "editor/core/movement.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/files/overflow.h"
#include "editor/screen/screen.h"

namespace {

constexpr int PasteTabStop = 8;

// Scrolls the window (TopLine) only as far as needed to have CurLine on one
// of the cursor's rows.
void FollowCurLine() {
  FileState& f = Ed.Active;
  const int lastRow = Ed.Active.Win.Bottom - 1;  // the cursor's lowest row, as for the movements
  if (f.CurLine->number >= f.TopLine->number && Ed.Active.Win.Top + (f.CurLine->number - f.TopLine->number) <= lastRow)
    return;
  LineRec* top = f.CurLine;
  for (int r = lastRow; r > Ed.Active.Win.Top && top->prev; --r) top = top->prev;
  f.TopLine = top;
}

// A new empty line after CurLine, made CurLine, as Enter makes room for one;
// false when memory has none (the alert was shown, nothing changed).
bool OpenLineAfter() {
  FileState& f = Ed.Active;
  // Room is made from the lines away from the window, so the window must
  // hold CurLine and the text waiting after it.
  FollowCurLine();
  if (HeapFreeBytes() < 2 * static_cast<uint32_t>(Ed.LineRecSize)) MakeRoom(Settings.WorkSpace, WhichFile::Active);
  if (!MemoryCheck(MemoryFull::Terminated)) return false;
  LineRec* before = f.CurLine;
  InsertLineAfter();
  if (f.CurLine == before) return false;
  Renumber(before, ChainFrom::Here);
  // Making room may have written the text to the overflow file and found it
  // unmodified since: what the paste adds from here on is a change again.
  f.Modified = true;
  return true;
}

// Block ends on line from at column minCol or beyond move to line to, their
// columns shifted by delta.
void MoveBlockEnds(LineRec* from, int minCol, LineRec* to, int delta) {
  if (Ed.BlockStart == from && Ed.BlockStartCol >= minCol) {
    Ed.BlockStart = to;
    Ed.BlockStartCol += delta;
  }
  if (Ed.BlockEnd == from && Ed.BlockEndCol >= minCol) {
    Ed.BlockEnd = to;
    Ed.BlockEndCol += delta;
  }
}

// Puts the cursor on CurLine at text column col, scrolling the window only
// as far as needed to show it, and repaints the window.
void ShowCursorAt(int col) {
  FileState& f = Ed.Active;
  FollowCurLine();
  const int row = Ed.Active.Win.Top + (f.CurLine->number - f.TopLine->number);
  if (col > Ed.MaxLineLen) col = Ed.MaxLineLen;
  const int width = Ed.Active.Win.Right - Ed.Active.Win.Left;
  if (col < f.LeftCol || col >= f.RightCol) SetLeftCol(Ed.Active, col > width ? col - width + 1 : 1);
  GotoXY(Ed.Active.Win.Left + col - f.LeftCol + 1, row);
  PaintActiveWindow();
}

}  // namespace

void PasteCommand() {
  PastedText paste = TakePastedText();
  FileState& f = Ed.Active;
  if (!f.CurLine || paste.bytes.empty()) return;

  // The text from the cursor on waits on a line of its own while the paste
  // goes in before it, so that a paste cut short by memory loses none of it.
  PadToCursor(1);
  const int col = CurrentColumn();
  LineRec* first = f.CurLine;
  LineRec* rest = nullptr;
  if (col <= first->len) {
    if (!OpenLineAfter()) return;
    rest = f.CurLine;
    const bool firstInStep = TabsInStep(first), restInStep = TabsInStep(rest);
    rest->len = static_cast<uint8_t>(first->len - (col - 1));
    std::memcpy(rest->text, first->text + col - 1, rest->len);
    TabsCopied(first, firstInStep, static_cast<size_t>(col - 1), rest->len, rest, restInStep, 0);
    first->len = static_cast<uint8_t>(col - 1);
    TabsReplaced(first, firstInStep, first->len, 0);
    MoveBlockEnds(first, col, rest, -(col - 1));
    f.CurLine = first;
  }
  f.Modified = true;

  bool wrapped = false;
  const std::string& t = paste.bytes;
  // The line the paste is adding to: its tabs are kept in step when it is
  // left (before a new line is made, which may write lines out).
  LineRec* adding = nullptr;
  const auto leaveLine = [&] {
    if (adding) TabsClose(adding);
    adding = nullptr;
  };
  for (size_t i = 0; i < t.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(t[i]);
    if (b == '\r' || b == '\n') {
      if (b == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      leaveLine();
      if (!OpenLineAfter()) break;
      continue;
    }
    LineRec* l = f.CurLine;
    int count = b == '\t' ? PasteTabStop - l->len % PasteTabStop : 1;
    const uint8_t ch = b == '\t' ? ' ' : b;
    bool stopped = false;
    while (count-- > 0) {
      if (l->len == Ed.MaxLineLen) {
        wrapped = true;
        leaveLine();
        if (!OpenLineAfter()) {
          stopped = true;
          break;
        }
        l = f.CurLine;
        if (b == '\t') break;  // a tab's blanks end at the line's end
      }
      if (adding != l) {
        leaveLine();
        TabsOpen(l);
        adding = l;
      }
      // A pasted tab's blanks are saved as the tab while they stay untouched.
      TabsMark(l, l->len, b == '\t');
      l->text[l->len++] = ch;
    }
    if (stopped) break;
  }
  leaveLine();

  // The text that stood after the cursor joins the paste's last line when it fits.
  LineRec* last = f.CurLine;
  const int endCol = last->len + 1;
  if (rest && last->len + rest->len <= Ed.MaxLineLen) {
    const bool lastInStep = TabsInStep(last), restInStep = TabsInStep(rest);
    std::memcpy(last->text + last->len, rest->text, rest->len);
    MoveBlockEnds(rest, 0, last, last->len);
    const size_t at = last->len;
    last->len = static_cast<uint8_t>(last->len + rest->len);
    TabsCopied(rest, restInStep, 0, rest->len, last, lastInStep, at);
    if (rest == f.LastLine) f.LastLine = last;
    last->next = rest->next;
    if (rest->next) rest->next->prev = last;
    FreeLineRec(rest);
    Renumber(last, ChainFrom::Here);
  }
  ShowCursorAt(endCol);
  if (wrapped)
    ShowMessage(Settings.ControlColor,
                "Pasted lines over " + std::to_string(Ed.MaxLineLen) + " characters go on in the next line!", true,
                false);
  if (paste.cut) ShowMessage(Settings.ControlColor, "Paste too long: only its first 16 MB were taken!", true, true);
}
