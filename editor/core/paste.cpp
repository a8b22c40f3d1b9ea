#include "editor/core/paste.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "common/heap.h"
#include "common/input_decoder.h"
#include "common/keyboard.h"
#include "config/settings.h"
#include "editor/core/editing.h"
#include "editor/text/line_store.h"
#include "editor/text/line_tabs.h"
#include "editor/core/movement.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/text/text_chars.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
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
  // Making room may have written the text to the overflow file and found it
  // unmodified since: what the paste adds from here on is a change again,
  // also when no line can be opened (the paste still joins the text after
  // the cursor to its last line; unmodified, a page-out would drop that).
  f.Modified = true;
  if (!MemoryCheck(MemoryFull::Terminated)) return false;
  LineRec* before = f.CurLine;
  InsertLineAfter();
  if (f.CurLine == before) return false;
  Renumber(before, ChainFrom::Here);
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

// The text from the cursor on waits on a line of its own while the paste
// goes in before it, so that a paste cut short by memory loses none of it.
// Sets `rest` to that line (nullptr when the cursor stands past the line's
// end); false when no line could be made for it.
bool SetAsideRest(FileState& f, LineRec*& rest) {
  PadToCursor(1);
  const int col = CurrentColumn();
  LineRec* first = f.CurLine;
  rest = nullptr;
  if (col <= first->len) {
    if (!OpenLineAfter()) return false;
    rest = f.CurLine;
    const bool tabsInStep = TabsInStep(first);
    SetText(f, rest, LineText(first).substr(static_cast<size_t>(col - 1)));
    TabsCopied(first, tabsInStep, static_cast<size_t>(col - 1), rest->len, rest, true, 0);
    CutLine(f, first, col - 1);
    MoveBlockEnds(first, col, rest, -(col - 1));
    f.CurLine = first;
  }
  return true;
}

// Puts the paste's bytes in from the end of CurLine on, opening a line at
// each line end and where a line reaches the longest a line may be. Returns
// true when some line was wrapped that way.
bool PutPastedBytes(FileState& f, const std::string& t) {
  bool wrapped = false;
  // The characters for CurLine gather in `run` and go in as one change before
  // the paste moves on to a new line (making room may write CurLine out).
  std::string run;
  std::string runTabs;  // for each character of run: not 0 for the blanks of a pasted tab
  auto putRun = [&] {
    // A pasted tab's blanks are saved as the tab while they stay untouched.
    ReplaceChars(f, f.CurLine, f.CurLine->len + 1, 0, run, runTabs);
    run.clear();
    runTabs.clear();
  };
  auto newLine = [&] {
    putRun();
    return OpenLineAfter();
  };
  for (size_t i = 0; i < t.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(t[i]);
    if (b == '\r' || b == '\n') {
      if (b == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      if (!newLine()) break;
      continue;
    }
    int count = b == '\t' ? PasteTabStop - static_cast<int>(f.CurLine->len + run.size()) % PasteTabStop : 1;
    const char ch = static_cast<char>(b == '\t' ? ' ' : b);
    bool stopped = false;
    while (count-- > 0) {
      if (static_cast<int>(f.CurLine->len + run.size()) == Ed.MaxLineLen) {
        wrapped = true;
        if (!newLine()) {
          stopped = true;
          break;
        }
        if (b == '\t') break;  // a tab's blanks end at the line's end
      }
      run += ch;
      runTabs += static_cast<char>(b == '\t');
    }
    if (stopped) break;
  }
  putRun();
  return wrapped;
}

// The standing texts for what the paste could not take as it came.
void SayWhatThePasteChanged(const FileState& f, bool wrapped, size_t leftOut, bool cut) {
  if (wrapped)
    ShowMessage(Settings.ControlColor,
                "Pasted lines over " + std::to_string(Ed.MaxLineLen) + " characters go on in the next line!",
                MessageEnd::StandingText, MessageSound::Silent);
  if (leftOut > 0)
    ShowMessage(
        Settings.ControlColor,
        std::to_string(leftOut) + (f.Form == TextForm::Pc ? " characters not in the PC character set left out!"
                                                          : " characters left out: the text holds 128 kinds already!"),
        MessageEnd::StandingText, MessageSound::Beep);
  if (cut)
    ShowMessage(Settings.ControlColor, "Paste too long: only its first 16 MB were taken!", MessageEnd::StandingText,
                MessageSound::Beep);
}

}  // namespace

void PasteCommand() {
  PastedText paste = TakePastedText();
  FileState& f = Ed.Active;
  if (!f.CurLine || paste.text.empty()) return;
  // The paste's characters as the text's bytes.
  size_t leftOut = 0;
  const std::string t =
      f.Form == TextForm::Utf8 ? TextBytesOfUtf8(f, paste.text, leftOut) : PasteToPcBytes(paste.text, &leftOut);
  paste.text.clear();
  paste.text.shrink_to_fit();

  LineRec* rest = nullptr;
  if (!SetAsideRest(f, rest)) return;
  f.Modified = true;
  const bool wrapped = PutPastedBytes(f, t);

  // The text that stood after the cursor joins the paste's last line when it fits.
  LineRec* last = f.CurLine;
  const int endCol = last->len + 1;
  if (rest && last->len + rest->len <= Ed.MaxLineLen) {
    MoveBlockEnds(rest, 0, last, last->len);
    JoinNext(f, last);  // rest is the line after the paste's last
  }
  ShowCursorAt(endCol);
  SayWhatThePasteChanged(f, wrapped, leftOut, paste.cut);
}
