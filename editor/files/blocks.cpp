// The block functions behind F9 C, M, D and the Left/Right shift.
//
// A copy reads the block's text first and then builds it into the active
// file at the cursor. A move is a copy followed by the delete of the old
// block; positions that the copy or the delete shifts (the old block's ends,
// the copy's ends) are carried through each step by the same rules that move
// the characters, so that the delete removes exactly the old text and the
// copy stays marked. Nothing here drops a character of the text that was
// there before: lines too long for MaxLineLen spill onto a line of their own.
#include "editor/files/blocks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/video.h"
#include "config/settings.h"
#include "editor/core/editing.h"
#include "editor/text/line_store.h"
#include "editor/text/text_chars.h"
#include "editor/text/text_change.h"
#include "editor/core/view.h"
#include "editor/text/overflow.h"
#include "editor/files/second_file.h"
#include "editor/screen/screen.h"

namespace {

// A text position: a line and a column on it. A null line is a position
// whose line went away.
struct TextPos {
  LineRec* line = nullptr;
  int col = 0;
};

// What a copy did to the line it was copied into (T, at column c), so that
// positions on T can follow their characters.
struct CopyEffect {
  bool made = false;        // text was put in
  LineRec* target = nullptr;
  int col = 0;
  bool oneLine = false;
  // One-line copy: n characters went in at c, k were overwritten there, and
  // what went past MaxLineLen stands on spill.
  int inserted = 0, overwritten = 0;
  LineRec* spill = nullptr;
  // Copy of several lines: T's text from c on (the tail) stands on tailLine
  // behind its first tailAt characters; when the tail did not fit, its
  // characters after the first tailFit stand on tailRest.
  LineRec* tailLine = nullptr;
  int tailAt = 0, tailFit = 0;
  LineRec* tailRest = nullptr;
};

bool SplitScreen() { return Ed.ScreenMode != Mode::Full; }

bool InActiveChain(const LineRec* l) { return Ed.Active.TopLine && LineInChain(FirstLine(Ed.Active.TopLine), l); }

// The block's text, one entry per line, with the marks of its tabs and of
// its lines as read: a copy keeps the bytes its lines were read with.
std::vector<MarkedText> BlockParts() {
  const LineRec* s = Ed.BlockStart;
  const LineRec* e = Ed.BlockEnd;
  if (s == e) return {MarkedChars(s, Ed.BlockStartCol, Ed.BlockEndCol)};
  std::vector<MarkedText> parts = {MarkedChars(s, Ed.BlockStartCol, s->len)};
  for (const LineRec* l = s->next; l && l != e; l = l->next) parts.push_back(MarkedLine(l));
  parts.push_back(MarkedChars(e, 1, Ed.BlockEndCol));
  return parts;
}

// A new empty line after CurLine, made CurLine; false (after the alert) when
// memory has no room for it.
bool NewLineAfterCursor() {
  if (!MemoryCheck(MemoryFull::Terminated)) return false;
  LineRec* before = Ed.Active.CurLine;
  InsertLineAfter();
  return Ed.Active.CurLine != before;
}

// True when n more line records fit; otherwise the memory alert.
bool RoomForLines(int n) {
  std::vector<LineRec*> probe;
  bool room = true;
  for (int i = 0; i < n && room; ++i) {
    LineRec* l = NewLineRec();
    if (l)
      probe.push_back(l);
    else
      room = false;
  }
  for (LineRec* l : probe) FreeLineRec(l);
  if (!room) Alert("Memory Full-Function Terminated!");
  return room;
}

void Append(LineRec* l, const MarkedText& s) { SetMarkedText(Ed.Active, l, MarkedLine(l) + s); }

// The copy of a one-line block (text b) into T at c.
void CopyOneLine(const MarkedText& b, LineRec* t, int c, CopyEffect& e) {
  FileState& f = Ed.Active;
  const int max = Ed.MaxLineLen;
  const int n = static_cast<int>(b.text.size());
  // Overwrite mode replaces the characters under the copy, as far as there are any.
  const int k = f.InsertMode ? 0 : std::min(n, static_cast<int>(t->len) - (c - 1));
  const MarkedText u = MarkedChars(t, 1, c - 1) + b + MarkedChars(t, c + k, t->len);
  LineRec* spill = nullptr;
  if (static_cast<int>(u.text.size()) > max) {
    // Too long for one line: the rest goes onto a new line after T, or, when
    // memory has no room for it, nothing changes.
    if (!NewLineAfterCursor()) return;
    spill = f.CurLine;
    SetMarkedText(f, spill, MarkedPart(u, static_cast<size_t>(max)));
    f.CurLine = t;
    Renumber(t, ChainFrom::Here);
  }
  SetMarkedText(f, t, u);
  e.made = true;
  e.oneLine = true;
  e.inserted = n;
  e.overwritten = k;
  e.spill = spill;
  const int end = c + n - 1;
  Ed.BlockStart = t;
  Ed.BlockStartCol = c;
  Ed.BlockEnd = end > max ? spill : t;
  Ed.BlockEndCol = end > max ? end - max : end;
}

// The copy of a block of several lines into T at c.
void CopySeveralLines(const std::vector<MarkedText>& parts, LineRec* t, int c, CopyEffect& e) {
  FileState& f = Ed.Active;
  const int max = Ed.MaxLineLen;
  const MarkedText tail = MarkedChars(t, c, t->len);
  CutLine(f, t, c - 1);
  bool room = true;
  // The block's first line goes behind the text before c.
  if (t->len + parts[0].text.size() <= static_cast<size_t>(max)) {
    Append(t, parts[0]);
  } else {
    const MarkedText joined = MarkedLine(t) + parts[0];
    SetMarkedText(f, t, MarkedPart(joined, 0, static_cast<size_t>(max)));
    room = NewLineAfterCursor();
    if (room) SetMarkedText(f, f.CurLine, MarkedPart(joined, static_cast<size_t>(max)));
  }
  // Then every further line, while memory has room.
  for (size_t i = 1; room && i < parts.size(); ++i) {
    room = NewLineAfterCursor();
    if (room) SetMarkedText(f, f.CurLine, parts[i]);
  }
  // The tail goes behind the last line copied.
  LineRec* last = f.CurLine;
  e.tailLine = last;
  e.tailAt = last->len;
  e.tailFit = static_cast<int>(tail.text.size());
  if (last->len + tail.text.size() > static_cast<size_t>(max)) {
    const int fit = max - last->len;
    if (room && NewLineAfterCursor()) {
      SetMarkedText(f, f.CurLine, MarkedPart(tail, static_cast<size_t>(fit)));
      e.tailRest = f.CurLine;
      e.tailFit = fit;
      Append(last, MarkedPart(tail, 0, static_cast<size_t>(fit)));
    } else {
      // No line for the rest of the tail: the copied text gives way, so that
      // every character of the target line stays. The tail came from T,
      // which held it behind c - 1 characters, so T's own part still fits.
      CutLine(f, last, max - static_cast<int>(tail.text.size()));
      e.tailAt = last->len;
      Append(last, tail);
    }
  } else {
    Append(last, tail);
  }
  Renumber(t, ChainFrom::First);
  f.CurLine = t;
  e.made = true;
  Ed.BlockStart = t;
  Ed.BlockStartCol = c;
  Ed.BlockEnd = last;
  Ed.BlockEndCol = e.tailAt;
  // A copy cut short before its second line can leave nothing marked.
  if (last == t && e.tailAt < c) ClearBlock();
}

CopyEffect CopyToCursor() {
  CopyEffect e;
  FileState& f = Ed.Active;
  const bool fromOther = !Ed.Active.BlockMarked;
  std::vector<MarkedText> parts = BlockParts();
  // A one-line block whose columns hold no characters has nothing to copy.
  if (parts.size() == 1 && parts[0].text.empty()) return e;
  // A block of the other text comes as its characters in this text's form;
  // one this text cannot hold refuses the copy, nothing changed.
  if (fromOther && (Ed.Other.Form != f.Form || f.Form == TextForm::Utf8)) {
    for (MarkedText& part : parts)
      if (!ConvertTextBytes(Ed.Other, f, part.text)) {
        ShowMessage(Settings.ControlColor,
                    f.Form == TextForm::Pc ? "Block holds characters not in the PC character set -- not copied!"
                                           : TableFullMessage(),
                    MessageEnd::StandingText, MessageSound::Beep);
        return e;
      }
  }
  PadToCursor(1);
  LineRec* t = f.CurLine;
  const int c = CurrentColumn();
  e.target = t;
  e.col = c;
  if (parts.size() == 1)
    CopyOneLine(parts[0], t, c, e);
  else
    CopySeveralLines(parts, t, c, e);
  if (!e.made) return e;
  f.Modified = true;
  if (fromOther && Ed.BlockStart) {
    Ed.Active.BlockMarked = true;
    Ed.BlockStartFile = Ed.BlockEndFile = f.FileName;
    Ed.Other.BlockMarked = false;
  }
  return e;
}

// Where a position on the copy's target line stands after the copy.
TextPos AfterCopy(TextPos p, const CopyEffect& e) {
  if (!e.made || p.line != e.target || p.col < e.col) return p;
  if (e.oneLine) {
    const int q = p.col + e.inserted - e.overwritten;
    if (e.spill && q > Ed.MaxLineLen) return {e.spill, q - Ed.MaxLineLen};
    return {e.target, q};
  }
  const int i = p.col - e.col;
  if (e.tailRest && i >= e.tailFit) return {e.tailRest, i - e.tailFit + 1};
  return {e.tailLine, e.tailAt + 1 + i};
}

// Deletes the block BlockStart .. BlockEnd of the active file; the positions
// in `follow` move with their characters (a null line when their line goes).
void DeleteInActive(TextPos* const* follow, int count) {
  FileState& f = Ed.Active;
  const int max = Ed.MaxLineLen;
  LineRec* bs = Ed.BlockStart;
  LineRec* be = Ed.BlockEnd;
  const int sc = Ed.BlockStartCol, ec = Ed.BlockEndCol;
  if (bs == be) {
    if (sc <= bs->len) SetMarkedText(f, bs, MarkedChars(bs, 1, sc - 1) + MarkedChars(bs, std::max(ec, sc - 1) + 1, bs->len));
    for (int i = 0; i < count; ++i)
      if (follow[i]->line == bs && follow[i]->col > ec) follow[i]->col -= ec - sc + 1;
  } else {
    // The start line's remnant and the end line's remnant are joined.
    const int keep = std::min(sc - 1, static_cast<int>(bs->len));
    const MarkedText joined = MarkedChars(bs, 1, keep) + MarkedChars(be, ec + 1, be->len);
    const bool spills = static_cast<int>(joined.text.size()) > max;
    for (int i = 0; i < count; ++i) {
      TextPos& p = *follow[i];
      if (p.line != be || p.col <= ec) continue;
      const int q = keep + p.col - ec;
      p = q > max ? TextPos{be, q - max} : TextPos{bs, q};
    }
    LineRec* first = bs;
    LineRec* last = be;
    if (spills) {
      // Longer than a line: the excess stays on the end line's record, which
      // then follows the joined line; only the lines between them go.
      SetMarkedText(f, bs, MarkedPart(joined, 0, static_cast<size_t>(max)));
      SetMarkedText(f, be, MarkedPart(joined, static_cast<size_t>(max)));
      first = bs->next;
      last = be->prev;
    } else if (!joined.text.empty()) {
      SetMarkedText(f, bs, joined);
      first = bs->next;
    }
    // (An empty joined line goes with the rest.)
    if (first != be || !spills) {
      for (int i = 0; i < count; ++i)
        for (LineRec* l = first;; l = l->next) {
          if (follow[i]->line == l) follow[i]->line = nullptr;
          if (l == last) break;
        }
      Ed.BlockStart = first;
      Ed.BlockEnd = last;
      if (f.CurLine->number >= first->number && f.CurLine->number <= last->number) f.CurLine = first->prev;
      RemoveBlockLines();
      if (!f.CurLine) f.CurLine = f.TopLine;
    }
  }
  f.Modified = true;
  GotoXY(WhereX(), Ed.Active.Win.Top + f.CurLine->number - f.TopLine->number);
}

// DeleteBlock with positions to follow, in the file that holds the block.
void DeleteFollowing(TextPos* const* follow, int count) {
  // The block's own chain tells which file holds it (both files may have one name).
  bool switched = false;
  if (!InActiveChain(Ed.BlockStart) && Ed.Other.TopLine) {
    SwitchWindows();
    switched = true;
  }
  // Only a block that lies in the chain at hand is deleted.
  if (InActiveChain(Ed.BlockStart) && InActiveChain(Ed.BlockEnd)) DeleteInActive(follow, count);
  if (switched) SwitchWindows();
}

// Repaints the window of the file that holds (or held) the block.
void PaintBlockWindow(bool inActive) {
  if (inActive)
    PaintActiveWindow();
  else if (SplitScreen())
    PaintOtherWindow();
}

// One step of the shift: a blank in front of the block's text on each of its
// lines (right), or one blank or code 0 there taken away (left).
void ShiftOnce(bool right) {
  const int max = Ed.MaxLineLen;
  FileState& f = Ed.Active.BlockMarked ? Ed.Active : Ed.Other;
  LineRec* bs = Ed.BlockStart;
  LineRec* be = Ed.BlockEnd;
  bool changed = false;
  for (LineRec* l = bs; l; l = l->next) {
    const bool isStart = l == bs, isEnd = l == be;
    // Lines that are empty or full are left alone, and so is an end line of
    // which nothing belongs to the block.
    const bool skip = l->len == 0 || l->len >= max || (isEnd && !isStart && Ed.BlockEndCol == 0);
    const int at = isStart ? Ed.BlockStartCol : 1;  // the block's first column on this line
    // A start just past the line's end takes its blank there as well.
    if (!skip && right && at <= l->len + 1) {
      std::string t = LineText(l);
      t.insert(static_cast<size_t>(at - 1), 1, ' ');
      SetText(f, l, t);
      if (isStart) ++Ed.BlockStartCol;
      if (isEnd) ++Ed.BlockEndCol;
      changed = true;
    }
    // Left takes the character just before the block's text, or the one in
    // column 1 on lines after the first.
    const int gone = isStart ? at - 1 : 1;
    if (!skip && !right && gone >= 1 && gone <= l->len && (l->text[gone - 1] == ' ' || l->text[gone - 1] == 0)) {
      std::string t = LineText(l);
      t.erase(static_cast<size_t>(gone - 1), 1);
      SetText(f, l, t);
      if (isStart) --Ed.BlockStartCol;
      if (isEnd) --Ed.BlockEndCol;
      changed = true;
    }
    if (isEnd) break;
  }
  const bool inActive = Ed.Active.BlockMarked;
  if (changed) (inActive ? Ed.Active : Ed.Other).Modified = true;
  PaintBlockWindow(inActive);
}

}  // namespace

bool CheckBlockTarget() {
  if (!Ed.Active.BlockMarked) return true;  // the block lies in the other file
  const LineRec* l = Ed.Active.CurLine;
  const int c = CurrentColumn();
  const LineRec* s = Ed.BlockStart;
  const LineRec* e = Ed.BlockEnd;
  bool outside = l->number < s->number || l->number > e->number;
  if (s != e)
    outside = outside || (l == s && c < Ed.BlockStartCol) || (l == e && c > Ed.BlockEndCol);
  else
    outside = outside || (l == s && (c < Ed.BlockStartCol || c > Ed.BlockEndCol));
  if (outside) return true;
  ClearBlock();
  PaintActiveWindow();
  ShowMessage(Settings.ControlColor, "Can not copy/move within block", MessageEnd::StandingText, MessageSound::Beep);
  return false;
}

void CopyBlock() { CopyToCursor(); }

void MoveBlock() {
  FileState& f = Ed.Active;
  const bool sameText = Ed.Active.BlockMarked;
  TextPos oldStart{Ed.BlockStart, Ed.BlockStartCol}, oldEnd{Ed.BlockEnd, Ed.BlockEndCol};
  const bool oneLine = oldStart.line == oldEnd.line;
  // The old text goes only once its copy stands whole, so the copy must not
  // run out of memory half-way.
  if (!RoomForLines(oneLine ? 1 : oldEnd.line->number - oldStart.line->number + 2)) return;
  const CopyEffect e = CopyToCursor();
  if (!e.made) return;
  TextPos newStart{Ed.BlockStart, Ed.BlockStartCol}, newEnd{Ed.BlockEnd, Ed.BlockEndCol};
  bool deleteOld = true;
  if (sameText) {
    // An overwriting copy in front of the old block may have covered its
    // first characters; only the rest is still to go.
    if (e.oneLine && oldStart.line == e.target && oldStart.col >= e.col && oldStart.col < e.col + e.overwritten) {
      oldStart.col = e.col + e.overwritten;
      deleteOld = oldStart.col <= oldEnd.col;
    }
    oldStart = AfterCopy(oldStart, e);
    oldEnd = AfterCopy(oldEnd, e);
  }
  // From the other file, the copy is marked again once the old block is gone:
  // until then the block's ends name lines that the deletion frees, and a
  // window shown on the way must not paint the copy's marking from them.
  if (!sameText) Ed.Active.BlockMarked = false;
  if (deleteOld) {
    Ed.BlockStart = oldStart.line;
    Ed.BlockStartCol = oldStart.col;
    Ed.BlockEnd = oldEnd.line;
    Ed.BlockEndCol = oldEnd.col;
    TextPos* follow[] = {&newStart, &newEnd};
    DeleteFollowing(follow, 2);
  }
  Ed.BlockStart = newStart.line;
  Ed.BlockStartCol = newStart.col;
  Ed.BlockEnd = newEnd.line;
  Ed.BlockEndCol = newEnd.col;
  Ed.BlockStartFile = Ed.BlockEndFile = f.FileName;
  Ed.Active.BlockMarked = newStart.line && newEnd.line;
  Ed.Other.BlockMarked = false;
  if (!Ed.Active.BlockMarked) ClearBlock();
  PaintActiveWindow();
  if (SplitScreen()) PaintOtherWindow();
}

void DeleteBlock() { DeleteFollowing(nullptr, 0); }

void RemoveBlockLines() {
  FileState& f = Ed.Active;
  LineRec* bs = Ed.BlockStart;
  LineRec* be = Ed.BlockEnd;
  LineRec* before = bs->prev;
  LineRec* after = be->next;
  const bool topGoes = f.TopLine->number >= bs->number && f.TopLine->number <= be->number;
  auto toWindowStart = [] { GotoXY(Ed.Active.Win.Left + 1, Ed.Active.Win.Top); };
  if (!before && !after) {
    // The whole text goes: line 1 stays as the only line, empty.
    SetText(f, bs, {});
    if (bs != be) RemoveLines(f, bs->next, be);
    f.TopLine = f.CurLine = bs;
    toWindowStart();
  } else {
    if (topGoes) {
      f.TopLine = f.CurLine = before ? before : after;
      toWindowStart();
    }
    RemoveLines(f, bs, be);
  }
  Ed.BlockStart = Ed.BlockEnd = nullptr;
}

void ShiftBlock(KeyCode firstKey) {
  KeyCode k = firstKey;
  while (k == Key::Left || k == Key::Right) {
    ShiftOnce(k == Key::Right);
    k = GetKey();
  }
  ShowStandingText();
}

// The F9 menu's block commands (the menu calls them only while a block is marked).
void BlockCopyCommand() {
  if (!CheckBlockTarget()) return;
  CopyBlock();
  PaintActiveWindow();
  if (SplitScreen()) PaintOtherWindow();
}

void BlockMoveCommand() {
  if (CheckBlockTarget()) MoveBlock();
}

void BlockDeleteCommand() {
  const bool inActive = Ed.Active.BlockMarked;
  DeleteBlock();
  ClearBlock();
  Ed.Other.BlockMarked = false;
  PaintBlockWindow(inActive);
}

void BlockShiftCommand(KeyCode firstKey) { ShiftBlock(firstKey); }
