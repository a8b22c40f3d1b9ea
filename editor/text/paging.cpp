// Moving the window of lines in memory over a text held in an overflow file:
// paging back and forward by half the window (or to the start or the end of
// the text), dropping lines to make room; a marked block leaves memory only
// after the question (TextUp.askBlockScroll).
#include <algorithm>
#include <string>

#include "common/dosfile.h"
#include "common/heap.h"
#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/core/state.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/text/text_hooks.h"

namespace {

// Memory line numbers are 16-bit: a window never holds more lines.
constexpr int32_t MaxWindowLines = 32000;

// Line k in memory, counted from the first; counting stops at the first line
// for k < 1 and at LastLine for k beyond it.
LineRec* LineAt(int32_t k) {
  LineRec* l = FirstLine(Ed.Active.TopLine);
  while (k > 1 && l->next) {
    l = l->next;
    --k;
  }
  return l;
}

int32_t LinesThatFit() { return static_cast<int32_t>(HeapFreeBytes() / static_cast<uint32_t>(Ed.LineRecSize)); }

// The lines a page of the active text refills memory with: what fits when its
// present lines are freed and WORK_SP line records stay free.
int32_t Refill() { return LinesThatFit() - Settings.WorkSpace + Ed.Active.LastLine->number; }

// What a page keeps of the window before it is freed.
struct PagePlan {
  int32_t newCount;  // lines the refilled memory will hold
  int32_t half;      // half the lines in memory now
  int32_t top;       // TopLine's number
  int32_t offset;    // CurLine's distance below TopLine
  int32_t start, end;  // the block's lines, when marked
  int32_t old;       // LinesBefore before the page
};

// Memory must be in step before its lines are freed; false when it cannot be
// brought there (the update failed and said so).
bool BringInStep() {
  FileState& f = Ed.Active;
  if (f.WindowLost || InStep(f)) return true;
  UpdateOverflow(OverflowRewrite::WhenOutOfStep);
  return InStep(f);
}

// The overflow file must be there before the lines in memory give way to
// it. It is held open, so one removed behind the editor's back is still
// there for the editor.
bool OverflowPresent() {
  if (IsHeld(Ed.Active.Overflow)) return true;
  TextUp.alert("Overflow file missing -- paging refused!");
  return false;
}

PagePlan Plan() {
  const FileState& f = Ed.Active;
  PagePlan p{};
  p.newCount = std::clamp(Refill(), int32_t{1}, MaxWindowLines);
  p.half = (f.LastLine->number + 1) / 2;
  p.top = f.TopLine->number;
  p.offset = f.CurLine->number - f.TopLine->number;
  if (Ed.Active.BlockMarked) {
    p.start = Ed.BlockStart->number;
    p.end = Ed.BlockEnd->number;
  }
  p.old = f.LinesBefore;
  return p;
}

// Frees the window for a page that gives up the marked block, after the user
// agreed; false (nothing changed) when the user keeps the block.
bool AskAndFree() {
  if (!TextUp.askBlockScroll()) return false;
  ClearBlock();
  return DiscardWindow();
}

void FinishPage(const PagePlan& p) {
  FileState& f = Ed.Active;
  f.CurLine = f.TopLine;
  for (int32_t i = 0; i < p.offset && f.CurLine->next; ++i) f.CurLine = f.CurLine->next;
  // Keys held down during the disk work would page on and on.
  FlushTypeAhead();
  // The rows keep their text; rows that were blank below the old last line in
  // memory now have lines to show.
  TextUp.paintActiveWindow();
  TextUp.repaintCommandRows();
}

// The dropped lines must be in the overflow file first; false when they
// cannot be brought there.
bool InStepForDrop() {
  FileState& f = Ed.Active;
  // A text that fitted in memory has no overflow file yet: its first drop makes it.
  if (InStep(f) && f.TotalLines != 0) return true;
  UpdateOverflow(OverflowRewrite::Always);
  return InStep(f) && f.TotalLines != 0;
}

// How many lines may go from the front of memory (TopLine stays, and so do
// WORK_SP lines after the dropped ones), and from its end (a full screen of
// 23 rows and WORK_SP lines stay after the top of the window).
int32_t FrontDroppable() {
  const FileState& f = Ed.Active;
  return std::min(f.TopLine->number - 1, f.LastLine->number - Settings.WorkSpace - 1);
}
int32_t EndDroppable() {
  const FileState& f = Ed.Active;
  return f.LastLine->number - (f.TopLine->number + 23 + Settings.WorkSpace) - 1;
}

// Frees memory lines 1..n; the lines after them are numbered from 1.
void DropFront(int32_t n) {
  FileState& f = Ed.Active;
  LineRec* first = FirstLine(f.TopLine);
  LineRec* keep = LineAt(n + 1);
  LineRec* lastDropped = keep->prev;
  keep->prev = nullptr;
  lastDropped->next = nullptr;
  Renumber(keep, ChainFrom::Here);
  FreeLines(first, lastDropped, ChainFrom::Here);
  f.LinesBefore += n;
}

// Frees the last n lines of memory.
void DropEnd(int32_t n) {
  FileState& f = Ed.Active;
  LineRec* last = LineAt(f.LastLine->number - n);
  FreeLines(last->next, f.LastLine, ChainFrom::Here);
  last->next = nullptr;
  f.LastLine = last;
  f.NextFileLine = f.LinesBefore + f.LastLine->number + 1;
}

// Drops up to want lines of the active text (the other one, swapped in) from
// the front and then from the end of memory, never lines of its window nor,
// unless the user agrees (giving), of its marked block; returns how many went.
int32_t GiveUpLines(int32_t want, bool giving) {
  FileState& f = Ed.Active;
  int32_t given = 0;
  for (const bool front : {true, false}) {
    int32_t n = std::min(want - given, front ? FrontDroppable() : EndDroppable());
    if (f.BlockMarked && !giving)
      n = std::min(n, front ? Ed.BlockStart->number - 1 : f.LastLine->number - Ed.BlockEnd->number);
    if (n < 1) continue;
    if (f.BlockMarked && (front ? Ed.BlockStart->number <= n : f.LastLine->number - n < Ed.BlockEnd->number)) {
      if (!TextUp.askBlockScroll()) return given;
      ClearBlock();
    }
    if (front) {
      DropFront(n);
    } else {
      DropEnd(n);
    }
    given += n;
  }
  return given;
}

// Two texts share memory. A page of the active text whose refill would be
// less than half of what memory holds for both texts' lines first takes lines
// from the other text, which keeps its window and its marked block: without
// it a text whose partner filled memory (its own pages, a block brought over)
// was left with a line or two and could page no further. Only when the refill
// would still hold fewer than two windows may the other's block go too, after
// the question.
void TakeRoomFromOther() {
  FileState& o = Ed.Other;
  if (!o.TopLine || o.OverflowName.empty() || o.WindowLost) return;
  const int32_t share = (Refill() + o.LastLine->number) / 2;
  if (Refill() >= share) return;
  const int32_t want = share - Refill();
  const int32_t twoWindows = 2 * (Ed.Active.Win.Bottom - Ed.Active.Win.Top + 1);
  const bool wasMarked = o.BlockMarked;
  // The other text's store works as the active one for a moment; nothing of
  // the screen changes meanwhile but row 24 (the update's message).
  std::swap(Ed.Active, Ed.Other);
  if (InStepForDrop()) {
    const int32_t given = GiveUpLines(want, false);
    // The page's refill with the lines given up (the paging text is Ed.Other now).
    if (LinesThatFit() - Settings.WorkSpace + Ed.Other.LastLine->number < twoWindows) GiveUpLines(want - given, true);
  }
  std::swap(Ed.Active, Ed.Other);
  TextUp.showStandingText();
  if (wasMarked && !o.BlockMarked && Ed.ScreenMode != Mode::Full) TextUp.paintOtherWindow();
}

}  // namespace

bool DiscardWindow() {
  FileState& f = Ed.Active;
  // A stand-in line left by a failed read holds no line of the text.
  if (!InStep(f) && !f.WindowLost) {
    TextUp.alert("Error: Changes not saved to overflow file!");
    return false;
  }
  FreeLines(f.TopLine, f.LastLine, ChainFrom::First);
  f.TopLine = f.CurLine = f.LastLine = nullptr;
  return true;
}

void PageBack() {
  FileState& f = Ed.Active;
  if (!Settings.UseOverflow || !f.TopLine || f.LinesBefore <= 0) return;
  if (!OverflowPresent() || !BringInStep()) return;
  TakeRoomFromOther();
  PagePlan p = Plan();
  // The page moves by half the lines in memory, or to the start of the text;
  // with room for few lines it moves by less, so that the lines from the top
  // row to the cursor's come back into memory.
  int32_t shift = f.LinesBefore - p.half < 1 ? f.LinesBefore : p.half;
  shift = std::min(shift, p.newCount - p.top - p.offset);
  if (shift < 1) return;
  if (shift == f.LinesBefore) {
    // The start of the text comes within reach.
    if (Ed.Active.BlockMarked && f.LinesBefore + p.end >= p.newCount) {
      if (!AskAndFree()) return;
    } else if (!DiscardWindow()) {
      return;
    }
    ReadWindow(0, p.newCount);
    if (Ed.Active.BlockMarked) {
      Ed.BlockStart = LineAt(p.start + p.old);
      Ed.BlockEnd = LineAt(p.end + p.old);
    }
    f.TopLine = LineAt(p.top + p.old);
  } else {
    // A page back from the middle of the text gives up a marked block.
    if (Ed.Active.BlockMarked) {
      if (!AskAndFree()) return;
    } else if (!DiscardWindow()) {
      return;
    }
    ReadWindow(f.LinesBefore - shift, p.newCount);
    f.TopLine = LineAt(p.top + shift);
  }
  FinishPage(p);
}

void PageForward() {
  FileState& f = Ed.Active;
  if (!Settings.UseOverflow || !f.TopLine || f.NextFileLine <= 0) return;
  if (!OverflowPresent() || !BringInStep()) return;
  TakeRoomFromOther();
  PagePlan p = Plan();
  // As in PageBack: the lines from the top row to the cursor's must stay in
  // memory, so the page moves by at most top - 1 lines and by at least as
  // many as the refill lacks (a stand-in line holds no text).
  const int32_t most = f.WindowLost ? p.half : p.top - 1;
  const int32_t least = f.WindowLost ? 0 : p.top + p.offset - p.newCount;
  const int32_t toEnd = std::max(f.TotalLines - p.newCount, int32_t{0}) - f.LinesBefore;
  const bool reachesEnd =
      f.LinesBefore + p.half + p.newCount > f.TotalLines && toEnd <= most && toEnd >= least;
  p.half = std::clamp(p.half, least, std::max(least, most));
  // A page that cannot move (the lines from the top row to the cursor fill
  // what may go) still refills memory when memory holds fewer lines than it
  // has room for: the window stays and lines after it come in. Without it a
  // memory left with a line or two would never page again.
  const bool grows = p.half == 0 && p.newCount > f.LastLine->number;
  if (!reachesEnd && !grows && (p.half < 1 || p.half > most)) return;
  if (reachesEnd) {
    // The end of the text comes within reach.
    if (Ed.Active.BlockMarked && f.TotalLines - p.newCount >= f.LinesBefore + p.start) {
      if (!AskAndFree()) return;
    } else if (!DiscardWindow()) {
      return;
    }
    int32_t skip = f.TotalLines - p.newCount;
    ReadWindow(skip < 1 ? 0 : skip, p.newCount);
    int32_t d = f.LinesBefore - p.old;
    if (Ed.Active.BlockMarked) {
      Ed.BlockStart = LineAt(p.start - d);
      Ed.BlockEnd = LineAt(p.end - d);
    }
    f.TopLine = LineAt(p.top - d);
  } else {
    if (Ed.Active.BlockMarked && p.start <= p.half) {
      if (!AskAndFree()) return;
    } else if (!DiscardWindow()) {
      return;
    }
    ReadWindow(f.LinesBefore + p.half, p.newCount);
    if (Ed.Active.BlockMarked) {
      Ed.BlockStart = LineAt(p.start - p.half);
      Ed.BlockEnd = LineAt(p.end - p.half);
    }
    f.TopLine = LineAt(p.top - p.half);
  }
  FinishPage(p);
}

LineRec* PageToTextLine(int32_t target) {
  FileState& f = Ed.Active;
  if (!f.TopLine || target < 1) return nullptr;
  const int32_t inMemory = target - f.LinesBefore;
  if (inMemory >= 1 && inMemory <= f.LastLine->number) return LineAt(inMemory);
  if (!Settings.UseOverflow || !OverflowPresent() || !BringInStep()) return nullptr;
  TakeRoomFromOther();
  // In step, the overflow file holds the whole text line for line.
  PagePlan p = Plan();
  if (target > f.TotalLines) return nullptr;
  const int32_t skip = std::clamp(target - 1 - p.newCount / 2, int32_t{0}, std::max(f.TotalLines - p.newCount, int32_t{0}));
  int32_t blockStart = 0, blockEnd = 0;
  if (f.BlockMarked) {
    blockStart = f.LinesBefore + p.start;
    blockEnd = f.LinesBefore + p.end;
    const bool blockStays = blockStart > skip && blockEnd <= skip + p.newCount;
    if (!blockStays) {
      if (!AskAndFree()) return nullptr;
    } else if (!DiscardWindow()) {
      return nullptr;
    }
  } else if (!DiscardWindow()) {
    return nullptr;
  }
  ReadWindow(skip, p.newCount);
  if (f.WindowLost) return nullptr;
  if (f.BlockMarked) {
    Ed.BlockStart = LineAt(blockStart - f.LinesBefore);
    Ed.BlockEnd = LineAt(blockEnd - f.LinesBefore);
  }
  LineRec* l = LineAt(target - f.LinesBefore);
  f.TopLine = f.CurLine = l;
  // Keys held down during the disk work would page on and on.
  FlushTypeAhead();
  return l->number + f.LinesBefore == target ? l : nullptr;
}

bool DropLines(int32_t n) {
  FileState& f = Ed.Active;
  if (!f.TopLine || f.WindowLost || n < 1 || !InStepForDrop()) return false;
  if (n <= FrontDroppable()) {
    if (Ed.Active.BlockMarked && Ed.BlockStart->number <= n) {
      if (!TextUp.askBlockScroll()) return false;
      ClearBlock();
    }
    DropFront(n);
    return true;
  }
  if (n <= EndDroppable()) {
    if (Ed.Active.BlockMarked && f.LastLine->number - n < Ed.BlockEnd->number) {
      if (!TextUp.askBlockScroll()) return false;
      ClearBlock();
    }
    DropEnd(n);
    return true;
  }
  return false;
}

void MakeRoom(int32_t count, WhichFile from) {
  if (!Settings.UseOverflow) return;
  if (from == WhichFile::Active) {
    DropLines(count);
    return;
  }
  if (!Ed.Other.TopLine) return;  // no second file loaded
  // The other text's store works as the active one for a moment.
  std::swap(Ed.Active, Ed.Other);
  DropLines(count);
  std::swap(Ed.Active, Ed.Other);
}
