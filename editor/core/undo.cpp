#include "editor/core/undo.h"

#include <map>
#include <string>
#include <vector>

#include "common/heap.h"
#include "common/keyboard.h"
#include "config/settings.h"
#include "editor/core/line_store.h"
#include "editor/core/state.h"
#include "editor/core/text_change.h"
#include "editor/core/view.h"
#include "editor/files/overflow.h"
#include "editor/screen/screen.h"

namespace {

// One change as the text layer told it.
struct Change {
  TextOp op;
  int32_t line;
  int col;
  std::string removed, inserted;
};

struct Step {
  std::string what;  // "typing", "paste", ... for "Undone: ..."
  std::vector<Change> changes;
  int32_t typingLine = 0;  // a typing step: the line it types in, so that the next key goes on it
};

// A text's history: steps[0 .. done) can be undone, steps[done ..) redone.
struct History {
  std::vector<Step> steps;
  size_t done = 0;
  // The step count at which the text is the one in its file (loaded or last
  // saved); none once the changes that led there were dropped.
  static constexpr size_t Never = SIZE_MAX;
  size_t saved = 0;
  bool tentative = false;
  std::vector<Change> held;  // the changes of a tentative run
  bool open = false;         // the last command's step takes further changes
};

struct UndoState {
  std::map<uint32_t, History> texts;
  uint16_t command = 0;      // the command running
  bool typing = false;       // it types a character
  bool applying = false;     // undo or redo is changing the text: not a new change
};
UndoState Undo;

const char* WhatOf(uint16_t code) {
  switch (code) {
    case 8: case 339: return "delete";
    case 13: return "new line";
    case 24: return "delete to line end";
    case 25: case 351: return "line delete";
    case 286: return "misc function";
    case 322: return "replace";
    case 323: return "block";
    case 356: return "byte editor";
    case Key::Paste: return "paste";
    default: return code >= 32 && code <= 255 ? "typing" : "change";
  }
}

void Hear(FileState& f, const TextChange& c) {
  if (c.op == TextOp::Opened) {
    Undo.texts[f.TextId] = History{};
    return;
  }
  auto it = Undo.texts.find(f.TextId);
  if (it == Undo.texts.end()) return;
  History& h = it->second;
  switch (c.op) {
    case TextOp::Closed:
      Undo.texts.erase(it);
      return;
    case TextOp::Saved:
      h.saved = h.done;
      return;
    case TextOp::Tentative:
      h.tentative = true;
      h.held.clear();
      return;
    case TextOp::Dropped:
      h.tentative = false;
      h.held.clear();
      return;
    case TextOp::Kept: {
      h.tentative = false;
      std::vector<Change> held;
      held.swap(h.held);
      for (Change& ch : held) {
        TextChange t{ch.op, ch.line, ch.col, ch.removed, ch.inserted};
        Hear(f, t);
      }
      return;
    }
    default:
      break;
  }
  if (Undo.applying) return;
  Change ch{c.op, c.line, c.col, std::string(c.removed), std::string(c.inserted)};
  if (h.tentative) {
    h.held.push_back(std::move(ch));
    return;
  }
  // A new change drops what was undone.
  if (h.done < h.steps.size()) {
    if (h.saved != History::Never && h.saved > h.done) h.saved = History::Never;
    h.steps.resize(h.done);
    h.open = false;
  }
  // A typed character goes on the run of typing in the same line.
  const bool goesOn = h.open && h.done > 0 &&
                      (!Undo.typing || (h.steps.back().typingLine == c.line && h.steps.back().what == "typing"));
  if (!goesOn) {
    Step s;
    s.what = WhatOf(Undo.command);
    h.steps.push_back(std::move(s));
    h.done = h.steps.size();
    h.open = true;
  }
  Step& s = h.steps.back();
  if (Undo.typing) s.typingLine = c.line;
  s.changes.push_back(std::move(ch));
}

// The line of the active text at text line n, paged in when it is not in
// memory (the block question first); nullptr when it cannot be had.
LineRec* LineOfText(int32_t n) {
  FileState& f = Ed.Active;
  const int32_t k = n - f.LinesBefore;
  if (k >= 1 && k <= f.LastLine->number) {
    LineRec* l = f.LastLine;
    if (k * 2 < l->number) {
      l = FirstLine(f.TopLine);
      while (l->number != k) l = l->next;
    } else {
      while (l->number != k) l = l->prev;
    }
    return l;
  }
  return PageToTextLine(n);
}

// Room in memory for one more line, made as Enter makes it (lines away from
// the window go to the overflow file, of the other text too); false when
// there is none.
bool RoomForLine() {
  const uint32_t need = 2 * static_cast<uint32_t>(Ed.LineRecSize);
  if (HeapFreeBytes() < need) MakeRoom(Settings.WorkSpace, WhichFile::Active);
  if (HeapFreeBytes() < need) MakeRoom(Settings.WorkSpace, WhichFile::Other);  // the other text may hold it all
  return MemoryCheck(MemoryFull::Silent);
}

std::string_view Text(const LineRec* l) { return std::string_view(reinterpret_cast<const char*>(l->text), l->len); }

// A line about to go: nothing of the view or the block may point at it.
void LeaveLine(FileState& f, LineRec* l) {
  if (f.TopLine == l) f.TopLine = l->next ? l->next : l->prev;
  if (f.CurLine == l) f.CurLine = l->next ? l->next : l->prev;
  if (Ed.BlockStart == l || Ed.BlockEnd == l) ClearBlock();
}

// Makes change c of the active text (forward true) or takes it back; false
// when the text is not as the change needs (nothing changed then).
bool Apply(const Change& c, bool forward) {
  FileState& f = Ed.Active;
  TextOp op = c.op;
  const std::string& gone = forward ? c.removed : c.inserted;
  const std::string& put = forward ? c.inserted : c.removed;
  if (!forward) {
    if (op == TextOp::Split) op = TextOp::Join;
    else if (op == TextOp::Join) op = TextOp::Split;
    else if (op == TextOp::InsertLine) op = TextOp::DeleteLine;
    else if (op == TextOp::DeleteLine) op = TextOp::InsertLine;
  }
  const int max = Ed.MaxLineLen;
  switch (op) {
    case TextOp::Replace: {
      LineRec* l = LineOfText(c.line);
      if (!l || c.col > l->len + 1 || Text(l).substr(static_cast<size_t>(c.col - 1), gone.size()) != gone ||
          l->len - static_cast<int>(gone.size()) + static_cast<int>(put.size()) > max)
        return false;
      ReplaceChars(f, l, c.col, static_cast<int>(gone.size()), put);
      return true;
    }
    case TextOp::Split: {
      if (!RoomForLine()) return false;
      LineRec* l = LineOfText(c.line);
      if (!l || c.col > l->len + 1) return false;
      return SplitAt(f, l, c.col) != nullptr;
    }
    case TextOp::Join: {
      LineRec* l = LineOfText(c.line);
      if (l && !l->next) l = LineOfText(c.line);  // the line after it is brought in around it
      if (!l || !l->next || l->len != c.col - 1 || l->len + l->next->len > max) return false;
      LeaveLine(f, l->next);
      JoinNext(f, l);
      return true;
    }
    case TextOp::InsertLine: {
      const std::string& text = op == c.op ? c.inserted : c.removed;
      if (!RoomForLine()) return false;
      if (c.line > 1) {
        LineRec* l = LineOfText(c.line - 1);
        return l && InsertLine(f, l, text) != nullptr;
      }
      // Ahead of the text's first line: that line splits off whole.
      LineRec* l = LineOfText(1);
      if (!l || !SplitAt(f, l, 1)) return false;
      InsertChars(f, l, 1, text);
      return true;
    }
    case TextOp::DeleteLine: {
      const std::string& text = op == c.op ? c.removed : c.inserted;
      LineRec* l = LineOfText(c.line);
      if (!l || Text(l) != text || (!l->prev && !l->next)) return false;
      LeaveLine(f, l);
      RemoveLine(f, l);
      return true;
    }
    default:
      return true;
  }
}

// The place of a change once it is made or taken back: its line, its column.
void ShowPlace(const Change& c) {
  FileState& f = Ed.Active;
  LineRec* l = LineOfText(std::max<int32_t>(c.line, 1));
  if (!l) l = LineOfText(f.LinesBefore + f.LastLine->number);
  if (!l) return;
  PlaceCursor(f, l, std::min(std::max(c.col, 1), Ed.MaxLineLen));
}

// After an undo or redo: Modified says whether the text is its file's.
void FollowModified(const History& h) {
  FileState& f = Ed.Active;
  f.Modified = true;
  if (h.done == h.saved) {
    // As a save does: memory may hold what the overflow file lacks.
    f.OutOfStep = true;
    f.Modified = false;
    f.OverflowChanged = false;
  }
}

void UndoOrRedo(bool undo) {
  FileState& f = Ed.Active;
  auto it = f.TopLine ? Undo.texts.find(f.TextId) : Undo.texts.end();
  History* h = it == Undo.texts.end() ? nullptr : &it->second;
  if (!h || (undo ? h->done == 0 : h->done == h->steps.size())) {
    ShowMessage(Settings.ControlColor, undo ? "Nothing to undo" : "Nothing to redo", true, true);
    return;
  }
  h->open = false;
  const int32_t cursorLine = TextLineOf(f, f.CurLine);
  const int cursorCol = CurrentColumn();
  const Step& s = h->steps[undo ? h->done - 1 : h->done];
  const size_t n = s.changes.size();
  Undo.applying = true;
  size_t made = 0;
  bool ok = true;
  for (; made < n; ++made) {
    const Change& c = s.changes[undo ? n - 1 - made : made];
    if (!Apply(c, !undo)) {
      ok = false;
      break;
    }
    f.Modified = true;  // a page on the way writes memory out
  }
  if (!ok) {
    // What this undo made is taken back: the text stays as it was.
    while (made > 0) {
      --made;
      Apply(s.changes[undo ? n - 1 - made : made], undo);
    }
  }
  Undo.applying = false;
  if (!ok) {
    // The cursor goes back to where it was (pages on the way may have moved the view).
    if (LineRec* l = LineOfText(cursorLine)) PlaceCursor(f, l, cursorCol);
    Repaint(RepaintArea::Both);
    ShowMessage(Settings.ControlColor, undo ? "Undo not possible here!" : "Redo not possible here!", true, true);
    return;
  }
  h->done += undo ? -1 : 1;
  ShowPlace(s.changes[undo ? 0 : n - 1]);
  FollowModified(*h);
  Repaint(RepaintArea::Both);
  ShowMessage(Settings.ControlColor, (undo ? "Undone: " : "Redone: ") + s.what, true, false);
}

}  // namespace

void UndoCommandStarts(uint16_t code) {
  const bool typing = code >= 32 && code <= 255;
  // Any command but typing ends the run of typing; every command ends the
  // step of the one before.
  for (auto& [id, h] : Undo.texts)
    if (!(typing && Undo.typing && h.done > 0 && h.steps.back().what == "typing")) h.open = false;
  Undo.command = code;
  Undo.typing = typing;
}

void StartUndo() { AddTextListener(Hear); }

void UndoCommand() { UndoOrRedo(true); }
void RedoCommand() { UndoOrRedo(false); }

int UndoSteps() {
  auto it = Undo.texts.find(Ed.Active.TextId);
  return it == Undo.texts.end() ? 0 : static_cast<int>(it->second.done);
}

int RedoSteps() {
  auto it = Undo.texts.find(Ed.Active.TextId);
  return it == Undo.texts.end() ? 0 : static_cast<int>(it->second.steps.size() - it->second.done);
}

void ResetUndo() { Undo = UndoState{}; }
