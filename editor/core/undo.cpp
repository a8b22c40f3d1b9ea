#include "editor/core/undo.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "common/file_identity.h"
#include "common/heap.h"
#include "common/text_channel.h"
#include "common/ioresult.h"
#include "common/keyboard.h"
#include "common/platform.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/text/line_tabs.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/core/view.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/text/text_io.h"
#include "editor/text/text_writer.h"
#include "editor/screen/screen.h"

namespace {

// One change as the text layer told it.
struct Change {
  TextOp op = TextOp::Replace;
  int32_t line = 0;
  int col = 0;
  std::string removed, inserted;
  bool marks = false;  // the lines' marks are known (text_change.h)
  LineMarks before, after, next;
};

// The history lives outside the heap budget: at most MemoryLimit bytes of
// changes in memory, the rest in the undo file, in chunks of about
// ChunkLimit bytes.
constexpr size_t MemoryLimit = size_t{1} << 20;
constexpr size_t ChunkLimit = size_t{64} << 10;

// Changes, one after the other: op, line, column, then the removed and the
// inserted bytes, each behind its length, then a byte of MarkBits and the
// marks it says are there (those that are all 0 are left out).
struct Chunk {
  std::string bytes;     // while in memory
  uint64_t offset = 0;   // in the undo file, once there
  uint32_t size = 0;
  bool onDisk = false;
};

struct Step {
  std::string what;  // "typing", "paste", ... for "Undone: ..."
  std::vector<Chunk> chunks;
  int32_t typingLine = 0;  // a typing step: the line it types in, so that the next key goes on it
  Change first, last;      // their places show where the step was (texts not kept)
  bool any = false;
  // Only replacements and new lines, at lines that never go back: a replace,
  // which can be taken back in one pass through the overflow file.
  bool monotone = true;
  bool pass = false;  // it holds a replace pass through the overflow file
};

// A text's history: steps[0 .. done) can be undone, steps[done ..) redone.
struct History {
  std::vector<Step> steps;
  size_t done = 0;
  // The step count at which the text is the one in its file (loaded or last
  // saved); none once the changes that led there were dropped.
  static constexpr size_t Never = SIZE_MAX;
  size_t saved = 0;
  bool open = false;  // the last command's step takes further changes
  // A tentative run (the replace pass through the overflow file): where its
  // changes began, so that Dropped takes them out again.
  bool tentative = false;
  size_t tentativeStep = 0, tentativeChunk = 0;
  bool freshChunk = false;  // the next change starts a chunk
  size_t spilled = 0;  // the steps before it hold no chunk in memory
};

struct UndoState {
  std::map<uint32_t, History> texts;
  uint16_t command = 0;   // the command running
  bool typing = false;    // it types a character
  int lastTypedAt = -1;   // hundredths of a second of the day when the last character was typed
  bool applying = false;  // undo or redo is changing the text: not a new change
  size_t inMemory = 0;    // bytes of chunks in memory, all texts
  std::string fileName;   // the undo file, made when memory is full
  HeldFile file;
  uint64_t fileEnd = 0;
};
UndoState Undo;

// A typed character: a command code 32..255, or a character the PC lacks.
bool IsTyping(uint16_t code) { return (code >= 32 && code <= 255) || code >= Key::FirstCodePoint; }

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
    default: return IsTyping(code) ? "typing" : "change";
  }
}

void Put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
uint32_t Get16(const std::string& b, size_t& at) {
  const uint32_t v = static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
  at += 2;
  return v;
}

enum MarkBits : uint8_t { MarksKnown = 1, HasBefore = 2, HasAfter = 4, HasNext = 8 };

void PutMarks(std::string& b, const LineMarks& m) {
  Put16(b, m.readHash & 0xFFFF);
  Put16(b, m.readHash >> 16);
  Put16(b, m.tabsHash & 0xFFFF);
  Put16(b, m.tabsHash >> 16);
  b.append(reinterpret_cast<const char*>(m.readTabs), sizeof m.readTabs);
}
constexpr size_t MarksSize = 8 + sizeof LineMarks{}.readTabs;
void GetMarks(const std::string& b, size_t& at, LineMarks& m) {
  const uint32_t r = Get16(b, at);
  m.readHash = r | Get16(b, at) << 16;
  const uint32_t t = Get16(b, at);
  m.tabsHash = t | Get16(b, at) << 16;
  std::memcpy(m.readTabs, b.data() + at, sizeof m.readTabs);
  at += sizeof m.readTabs;
}

void Encode(std::string& b, const TextChange& c) {
  b += static_cast<char>(c.op);
  Put16(b, static_cast<uint32_t>(c.line) & 0xFFFF);
  Put16(b, static_cast<uint32_t>(c.line) >> 16);
  Put16(b, static_cast<uint32_t>(c.col));
  Put16(b, static_cast<uint32_t>(c.removed.size()));
  b.append(c.removed);
  Put16(b, static_cast<uint32_t>(c.inserted.size()));
  b.append(c.inserted);
  uint8_t bits = 0;
  if (c.marks) {
    bits = MarksKnown;
    if (!NoMarks(c.before)) bits |= HasBefore;
    if (!NoMarks(c.after)) bits |= HasAfter;
    if (!NoMarks(c.next)) bits |= HasNext;
  }
  b += static_cast<char>(bits);
  if (bits & HasBefore) PutMarks(b, c.before);
  if (bits & HasAfter) PutMarks(b, c.after);
  if (bits & HasNext) PutMarks(b, c.next);
}

// The changes of one chunk's bytes, in order; false when they do not parse.
bool Decode(const std::string& b, std::vector<Change>& out) {
  out.clear();
  size_t at = 0;
  while (at < b.size()) {
    if (b.size() - at < 9) return false;
    Change c;
    c.op = static_cast<TextOp>(static_cast<uint8_t>(b[at++]));
    const uint32_t lo = Get16(b, at);
    c.line = static_cast<int32_t>(lo | Get16(b, at) << 16);
    c.col = static_cast<int>(Get16(b, at));
    size_t n = Get16(b, at);
    if (b.size() - at < n + 2) return false;
    c.removed = b.substr(at, n);
    at += n;
    n = Get16(b, at);
    if (b.size() - at < n + 1) return false;
    c.inserted = b.substr(at, n);
    at += n;
    const auto bits = static_cast<uint8_t>(b[at++]);
    c.marks = bits & MarksKnown;
    for (const auto& [bit, m] : {std::pair{HasBefore, &c.before}, {HasAfter, &c.after}, {HasNext, &c.next}}) {
      if (!(bits & bit)) continue;
      if (b.size() - at < MarksSize) return false;
      GetMarks(b, at, *m);
    }
    out.push_back(std::move(c));
  }
  return true;
}

// The undo file, made beside the overflow files when memory is full (as they
// are: exclusively, owner-only, held open); false when it cannot be made.
bool UndoFileOpen() {
  if (IsHeld(Undo.file)) return true;
  const std::string name = TempFileName();
  if (name.empty() || !CreateHeldFile(Undo.file, name)) {
    DiscardIoResult();  // no file: the oldest steps give way instead
    return false;
  }
  Undo.fileName = name;
  Undo.fileEnd = 0;
  return true;
}

// Chunk c to the undo file; false when it could not be written.
bool SpillChunk(Chunk& c) {
  if (!UndoFileOpen()) return false;
  if (!WriteHeldAt(Undo.file, Undo.fileEnd, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()))
    return false;
  c.offset = Undo.fileEnd;
  c.size = static_cast<uint32_t>(c.bytes.size());
  c.onDisk = true;
  Undo.fileEnd += c.size;
  Undo.inMemory -= c.bytes.size();
  std::string().swap(c.bytes);
  return true;
}

void DropChunkBytes(Chunk& c) {
  if (!c.onDisk) Undo.inMemory -= c.bytes.size();
  std::string().swap(c.bytes);
}

// Forgets the oldest step of h (when the undo file cannot take it).
void ForgetOldest(History& h) {
  for (Chunk& c : h.steps.front().chunks) DropChunkBytes(c);
  h.steps.erase(h.steps.begin());
  if (h.done > 0) --h.done;
  if (h.saved != History::Never) h.saved = h.saved > 0 ? h.saved - 1 : History::Never;
  if (h.spilled > 0) --h.spilled;
  if (h.tentativeStep > 0) --h.tentativeStep;
}

// Memory over its limit: the oldest chunks of every text go to the undo file
// until half the limit is left (the step still growing among them).
void Spill() {
  for (auto& [id, h] : Undo.texts) {
    for (size_t i = h.spilled; i < h.steps.size() && Undo.inMemory > MemoryLimit / 2; ++i) {
      for (Chunk& c : h.steps[i].chunks) {
        if (c.onDisk) continue;
        if (!SpillChunk(c)) {
          while (Undo.inMemory > MemoryLimit / 2 && h.steps.size() > 1) ForgetOldest(h);
          return;
        }
        if (Undo.inMemory <= MemoryLimit / 2) break;
      }
      // A step before the last takes no more changes: once it is all on
      // disk, later spills start after it.
      const bool allOut = std::all_of(h.steps[i].chunks.begin(), h.steps[i].chunks.end(),
                                      [](const Chunk& c) { return c.onDisk; });
      if (allOut && i + 1 < h.steps.size() && i == h.spilled) h.spilled = i + 1;
    }
  }
}

void Record(History& h, const TextChange& c) {
  Step& s = h.steps.back();
  if (h.freshChunk || s.chunks.empty() || s.chunks.back().onDisk || s.chunks.back().bytes.size() >= ChunkLimit)
    s.chunks.emplace_back();
  h.freshChunk = false;
  std::string& b = s.chunks.back().bytes;
  const size_t before = b.size();
  Encode(b, c);
  Undo.inMemory += b.size() - before;
  Change place;
  place.op = c.op;
  place.line = c.line;
  place.col = c.col;
  if (!s.any) s.first = place;
  if ((c.op != TextOp::Replace && c.op != TextOp::InsertLine) || (s.any && c.line < s.last.line)) s.monotone = false;
  s.last = place;
  s.any = true;
  if (Undo.inMemory > MemoryLimit) Spill();
}

// The history of f's text; nullptr when it has none.
History* HistoryOf(const FileState& f) {
  auto it = Undo.texts.find(f.TextId);
  return it == Undo.texts.end() ? nullptr : &it->second;
}

void DropStepsFrom(History& h, size_t from) {
  for (size_t i = from; i < h.steps.size(); ++i)
    for (Chunk& c : h.steps[i].chunks) DropChunkBytes(c);
  h.steps.resize(from);
  if (h.spilled > from) h.spilled = from;
}

void Hear(FileState& f, const TextChange& c) {
  if (c.op == TextOp::Opened) {
    if (History* old = HistoryOf(f)) DropStepsFrom(*old, 0);
    Undo.texts[f.TextId] = History{};
    return;
  }
  History* hp = HistoryOf(f);
  if (!hp) return;
  History& h = *hp;
  switch (c.op) {
    case TextOp::Closed:
      DropStepsFrom(h, 0);
      Undo.texts.erase(f.TextId);
      return;
    case TextOp::Saved:
      h.saved = h.done;
      return;
    default:
      break;
  }
  if (Undo.applying) return;  // undo's own pass: nothing of it is history
  switch (c.op) {
    case TextOp::Tentative:
      h.tentative = true;
      h.tentativeStep = h.steps.size();
      h.tentativeChunk = h.steps.empty() ? 0 : h.steps.back().chunks.size();
      h.freshChunk = true;
      return;
    case TextOp::Kept:
      h.tentative = false;
      if (h.steps.size() > h.tentativeStep || (!h.steps.empty() && h.steps.back().chunks.size() > h.tentativeChunk))
        h.steps.back().pass = true;
      return;
    case TextOp::Dropped:
      // The pass's changes never happened: its chunks go again.
      h.tentative = false;
      h.freshChunk = false;
      if (h.steps.size() > h.tentativeStep) {
        DropStepsFrom(h, h.tentativeStep);
        h.done = std::min(h.done, h.steps.size());
      } else if (!h.steps.empty()) {
        std::vector<Chunk>& chunks = h.steps.back().chunks;
        for (size_t i = h.tentativeChunk; i < chunks.size(); ++i) DropChunkBytes(chunks[i]);
        chunks.resize(std::min(chunks.size(), h.tentativeChunk));
      }
      return;
    default:
      break;
  }
  // A new change drops what was undone.
  if (h.done < h.steps.size()) {
    if (h.saved != History::Never && h.saved > h.done) h.saved = History::Never;
    DropStepsFrom(h, h.done);
    h.open = false;
    if (h.tentative && h.tentativeStep > h.steps.size()) {
      h.tentativeStep = h.steps.size();
      h.tentativeChunk = h.steps.empty() ? 0 : h.steps.back().chunks.size();
    }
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
  if (Undo.typing) h.steps.back().typingLine = c.line;
  Record(h, c);
}

// The text's last line number: memory and the overflow file's lines around it.
int32_t LastTextLine() {
  const FileState& f = Ed.Active;
  const int32_t after = f.NextFileLine != 0 ? f.TotalLines - f.NextFileLine + 1 : 0;
  return f.LinesBefore + f.LastLine->number + after;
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
  // Only a line of the overflow file is paged to.
  if (f.OverflowName.empty() || n < 1 || n > LastTextLine()) return nullptr;
  return PageToTextLine(n);
}

// Line n with a neighbour in memory too (the line after it when after, else
// either), where the text has one: paging may leave line n at an end of
// memory, even alone there (the other text holding the rest), while a join
// needs the next line and a line's removal must leave memory a line.
LineRec* LineWithNeighbour(int32_t n, bool after) {
  LineRec* l = LineOfText(n);
  if (!l || l->next || (!after && l->prev)) return l;
  const int32_t m = n < LastTextLine() ? n + 1 : !after && n > 1 ? n - 1 : 0;
  if (m == 0) return l;
  LineOfText(m);  // a page to the neighbour brings in the lines around it
  return LineOfText(n);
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
      if (c.marks) SetMarks(l, forward ? c.after : c.before);
      return true;
    }
    case TextOp::Split: {
      if (!RoomForLine()) return false;
      LineRec* l = LineOfText(c.line);
      if (!l || c.col > l->len + 1) return false;
      LineRec* n = SplitAt(f, l, c.col);
      if (n && c.marks) {
        // A split made again as it was made, or a join taken back: both
        // lines as they stood.
        SetMarks(l, forward ? c.after : c.before);
        SetMarks(n, c.next);
      }
      return n != nullptr;
    }
    case TextOp::Join: {
      LineRec* l = LineWithNeighbour(c.line, true);
      if (!l || !l->next || l->len != c.col - 1 || l->len + l->next->len > max) return false;
      LeaveLine(f, l->next);
      JoinNext(f, l);
      if (c.marks) SetMarks(l, forward ? c.after : c.before);
      return true;
    }
    case TextOp::InsertLine: {
      const std::string& text = op == c.op ? c.inserted : c.removed;
      const LineMarks& marks = op == c.op ? c.after : c.before;
      if (!RoomForLine()) return false;
      if (c.line > 1) {
        LineRec* l = LineOfText(c.line - 1);
        LineRec* n = l ? InsertLine(f, l, text) : nullptr;
        if (n && c.marks) SetMarks(n, marks);
        return n != nullptr;
      }
      // Ahead of the text's first line: that line splits off whole, with its marks.
      LineRec* l = LineOfText(1);
      const LineMarks first = l ? MarksOf(l) : LineMarks{};
      LineRec* n = l ? SplitAt(f, l, 1) : nullptr;
      if (!n) return false;
      SetMarks(n, first);
      InsertChars(f, l, 1, text);
      SetMarks(l, c.marks ? marks : LineMarks{});
      return true;
    }
    case TextOp::DeleteLine: {
      const std::string& text = op == c.op ? c.removed : c.inserted;
      LineRec* l = LineWithNeighbour(c.line, false);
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

// The changes of chunk c; false when the undo file could not give them back.
bool ChunkChanges(const Chunk& c, std::vector<Change>& out) {
  if (!c.onDisk) return Decode(c.bytes, out);
  std::string b(c.size, '\0');
  if (!ReadHeldAt(Undo.file, c.offset, reinterpret_cast<uint8_t*>(b.data()), c.size)) return false;
  return Decode(b, out);
}

// The changes of a step in their order, chunk after chunk, read as needed.
struct ChangeCursor {
  const Step& step;
  size_t chunk = 0, at = 0;
  std::vector<Change> changes;
  bool failed = false;  // the undo file could not give a chunk back
  explicit ChangeCursor(const Step& s) : step(s) {}
  // The next change, nullptr at the end (or after a failure).
  const Change* Next() {
    while (at == changes.size()) {
      if (chunk == step.chunks.size()) return nullptr;
      at = 0;
      if (!ChunkChanges(step.chunks[chunk++], changes)) {
        failed = true;
        return nullptr;
      }
    }
    return &changes[at++];
  }
  const Change* Peek() {
    const Change* c = Next();
    if (c) --at;
    return c;
  }
};

// A changed line's text t in a record of no text, with the marks the change
// told for it (none when it told none).
LineRec Changed(const std::string& t, const Change& c, const LineMarks& marks) {
  LineRec l{};
  StoreLineText(&l, t);
  if (c.marks) SetMarks(&l, marks);
  return l;
}

// The lines after memory on their way from the old overflow file (in) to
// the new one (out), with changes of a replace step taken back or made
// again, each told to the text layer's listeners. Lines are copied in bulk
// up to the next change.
struct StepPass {
  ChangeCursor& changes;
  const bool undo;
  int32_t next;  // undo: the number, in the text the step made, of the next line of in
  LineEnds ends = Ed.Active.Ends;
  LineRules rules = RulesOf(Ed.Active);  // how a changed line is written
  const WriteRun* write = nullptr;       // the write of the new overflow file the pass runs in

  // Copies k lines as they are; false when that failed (after the alert).
  bool Copy(TextChannel& in, TextChannel& out, int64_t k, int32_t& count) {
    while (k > 0 && !EofText(in)) {
      const int64_t copied = CopyPlainLines(in, out, k, ends);
      count += static_cast<int32_t>(copied);
      next += static_cast<int32_t>(copied);
      k -= copied;
      if (PeekIoResult() != 0) return WriteOk(*write, out.failed ? WriteStep::WriteAfter : WriteStep::ReadAfter);
      if (k == 0 || EofText(in)) break;
      ReadLine(in, Ed.LineBuffer);
      if (!WriteOk(*write, WriteStep::ReadAfter)) return false;
      WriteLineAsRead(out, Ed.LineBuffer.data(), Ed.LineBuffer.size(), ends);
      if (!WriteOk(*write, WriteStep::WriteAfter)) return false;
      ++count;
      ++next;
      --k;
    }
    return true;
  }

  bool Read(TextChannel& in, std::string& raw) {
    if (EofText(in)) return false;
    ReadLine(in, raw);
    return WriteOk(*write, WriteStep::ReadAfter);
  }

  // Takes back the changes at line `next` (as the step left the text): its
  // replacements undone, a line the step put in left out. False when the
  // line is not as the step left it.
  bool UndoLine(TextChannel& in, TextChannel& out, int32_t& count) {
    std::string raw;
    if (!Read(in, raw)) return false;
    const LineRec read = RecordAsRead(raw);
    const std::string now = LineText(&read);
    // (Copies: reading on may load the next chunk.)
    std::vector<Change> at;
    while (const Change* c = changes.Peek()) {
      if (c->line != next) break;
      at.push_back(*changes.Next());
    }
    ++next;
    std::string t = now;
    const bool added = at.front().op == TextOp::InsertLine;
    for (size_t i = at.size(); i > (added ? 1 : 0); --i) {
      const Change& c = at[i - 1];
      if (c.op != TextOp::Replace || static_cast<size_t>(c.col - 1) > t.size() ||
          t.compare(static_cast<size_t>(c.col - 1), c.inserted.size(), c.inserted) != 0)
        return false;
      t.replace(static_cast<size_t>(c.col - 1), c.inserted.size(), c.removed);
    }
    if (added) {
      if (t != at.front().inserted) return false;
      TextChange d;
      d.op = TextOp::DeleteLine;
      d.line = count + 1;
      d.removed = now;
      TellChange(Ed.Active, d);
      return true;
    }
    // With the marks it had before the step: the bytes it was read with.
    const LineRec back = Changed(t, at.front(), at.front().before);
    WriteMemoryLine(out, &back, rules);
    if (!WriteOk(*write, WriteStep::WriteAfter)) return false;
    ++count;
    const LineMarks readMarks = MarksOf(&read), backMarks = MarksOf(&back);
    TellLineChanged(Ed.Active, count, now, t, &readMarks, &backMarks);
    return true;
  }

  // Makes the changes at the next change's line again (numbers as the text
  // stands while they are made): its replacements, or a new line.
  bool RedoLine(TextChannel& in, TextChannel& out, int32_t& count) {
    Change c = *changes.Next();  // a copy: reading on may load the next chunk
    if (!Copy(in, out, c.line - 1 - count, count) || count != c.line - 1) return false;
    if (c.op == TextOp::InsertLine) {
      const LineRec made = Changed(c.inserted, c, c.after);
      WriteMemoryLine(out, &made, rules);
      if (!WriteOk(*write, WriteStep::WriteAfter)) return false;
      ++count;
      TextChange d;
      d.op = TextOp::InsertLine;
      d.line = count;
      d.inserted = c.inserted;
      TellChange(Ed.Active, d);
      return true;
    }
    std::string raw;
    if (!Read(in, raw)) return false;
    const LineRec read = RecordAsRead(raw);
    const std::string before = LineText(&read);
    std::string t = before;
    for (;;) {
      if (static_cast<size_t>(c.col - 1) > t.size() ||
          t.compare(static_cast<size_t>(c.col - 1), c.removed.size(), c.removed) != 0)
        return false;
      t.replace(static_cast<size_t>(c.col - 1), c.removed.size(), c.inserted);
      const Change* n = changes.Peek();
      if (!n || n->op != TextOp::Replace || n->line != c.line) break;
      c = *changes.Next();
    }
    if (t.size() > static_cast<size_t>(Ed.MaxLineLen)) return false;
    // With the marks the step left it with: the bytes the step wrote.
    const LineRec again = Changed(t, c, c.after);
    WriteMemoryLine(out, &again, rules);
    if (!WriteOk(*write, WriteStep::WriteAfter)) return false;
    ++count;
    const LineMarks readMarks = MarksOf(&read), againMarks = MarksOf(&again);
    TellLineChanged(Ed.Active, count, before, t, &readMarks, &againMarks);
    return true;
  }

  // False when it failed (the output thrown away).
  bool Run(TextChannel& in, TextChannel& out, int32_t& count, const WriteRun& run) {
    write = &run;
    bool ok = true;
    while (ok && changes.Peek()) {
      if (undo) {
        const int32_t line = changes.Peek()->line;
        ok = Copy(in, out, line - next, count) && line == next && UndoLine(in, out, count);
      } else {
        ok = RedoLine(in, out, count);
      }
    }
    ok = ok && !changes.failed && Copy(in, out, INT64_MAX, count);
    if (!ok) DiscardOutput(*write);
    return ok;
  }
};

// A replace step through the overflow file: the lines in memory changed
// there, the lines after memory in one pass of the overflow file; false when
// that cannot complete, the text then as it was.
bool ApplyReplaceStep(const Step& s, bool undo) {
  FileState& f = Ed.Active;
  if (f.LinesBefore != 0 && !PageToTextLine(1)) return false;
  if (f.LinesBefore != 0) return false;
  const int32_t memoryLines = f.LastLine->number;
  // The changes in memory: first (undo: its last first) or while they fall
  // in memory (redo).
  std::vector<Change> inMemory;
  ChangeCursor all(s);
  bool ok = true;
  while (const Change* c = all.Peek()) {
    const int32_t last = f.LinesBefore + f.LastLine->number;
    if (undo ? c->line > memoryLines : c->line > (c->op == TextOp::InsertLine ? last + 1 : last)) break;
    const Change change = *all.Next();
    if (!undo) {
      if (!Apply(change, true)) {
        ok = false;
        break;
      }
      f.Modified = true;
    }
    inMemory.push_back(change);
  }
  ok = ok && !all.failed;
  size_t made = undo ? 0 : inMemory.size();
  if (undo)
    for (; ok && made < inMemory.size(); ++made) {
      ok = Apply(inMemory[inMemory.size() - 1 - made], false);
      if (ok) f.Modified = true;
    }
  // The rest after memory, in one pass.
  if (ok && all.Peek()) {
    ok = f.NextFileLine != 0;
    if (ok) {
      StepPass pass{all, undo, memoryLines + 1};
      const LinesAfterWriter after = [&pass](TextChannel& in, TextChannel& out, int32_t& count, const WriteRun& run) {
        return pass.Run(in, out, count, run);
      };
      TellText(f, TextOp::Tentative);
      ok = UpdateOverflowChanging(after);
      TellText(f, ok ? TextOp::Kept : TextOp::Dropped);
    }
  }
  if (ok) return true;
  // What was made in memory is taken back, the last first.
  for (size_t i = made; i > 0; --i) {
    Apply(undo ? inMemory[inMemory.size() - i] : inMemory[i - 1], undo);
    f.Modified = true;
  }
  return false;
}

// Takes step s back (undo, from its last change to its first) or makes it
// again; false when that cannot complete (the text not as the step needs, no
// room, the undo file unreadable), the text then as it was.
bool ApplyStep(const Step& s, bool undo) {
  FileState& f = Ed.Active;
  if (s.pass && s.monotone && !f.OverflowName.empty()) return ApplyReplaceStep(s, undo);
  const size_t k = s.chunks.size();
  std::vector<Change> changes;
  size_t chunk = 0, made = 0;
  bool ok = true;
  for (; chunk < k; ++chunk) {
    made = 0;
    if (!ChunkChanges(s.chunks[undo ? k - 1 - chunk : chunk], changes)) {
      changes.clear();
      ok = false;
      break;
    }
    const size_t n = changes.size();
    for (; made < n; ++made) {
      if (!Apply(changes[undo ? n - 1 - made : made], !undo)) {
        ok = false;
        break;
      }
      f.Modified = true;  // a page on the way writes memory out
    }
    if (!ok) break;
  }
  if (ok) return true;
  // What was made is taken back, the last first.
  auto rollBack = [&](size_t count) {
    const size_t n = changes.size();
    for (size_t i = count; i > 0; --i) {
      Apply(changes[undo ? n - i : i - 1], undo);
      f.Modified = true;
    }
  };
  rollBack(made);
  for (size_t p = chunk; p > 0; --p) {
    if (!ChunkChanges(s.chunks[undo ? k - p : p - 1], changes)) break;
    rollBack(changes.size());
  }
  return false;
}

void UndoOrRedo(bool undo) {
  FileState& f = Ed.Active;
  History* h = f.TopLine ? HistoryOf(f) : nullptr;
  if (!h || (undo ? h->done == 0 : h->done == h->steps.size())) {
    ShowMessage(Settings.ControlColor, undo ? "Nothing to undo" : "Nothing to redo", MessageEnd::StandingText,
                MessageSound::Beep);
    return;
  }
  h->open = false;
  const int32_t cursorLine = TextLineOf(f, f.CurLine);
  const int cursorCol = CurrentColumn();
  const Step& s = h->steps[undo ? h->done - 1 : h->done];
  Undo.applying = true;
  const bool ok = ApplyStep(s, undo);
  Undo.applying = false;
  if (!ok) {
    // The cursor goes back to where it was (pages on the way may have moved the view).
    if (LineRec* l = LineOfText(cursorLine)) PlaceCursor(f, l, cursorCol);
    FollowModified(*h);
    Repaint(RepaintArea::Both);
    ShowPosition(f);  // the repaint blanked the numbers; the message's pause would leave them so
    ShowMessage(Settings.ControlColor, undo ? "Undo not possible here!" : "Redo not possible here!",
                MessageEnd::StandingText, MessageSound::Beep);
    return;
  }
  if (undo)
    --h->done;
  else
    ++h->done;
  ShowPlace(undo ? s.first : s.last);
  FollowModified(*h);
  Repaint(RepaintArea::Both);
  ShowPosition(f);
  ShowMessage(Settings.ControlColor, (undo ? "Undone: " : "Redone: ") + s.what, MessageEnd::StandingText,
              MessageSound::Silent);
}

}  // namespace

// A pause of this many hundredths of a second between two typed characters
// ends a run of typing.
constexpr int TypingPause = 200;

void UndoCommandStarts(uint16_t code) {
  const bool typing = IsTyping(code);
  // Any command but typing ends the run of typing, and so does a pause;
  // every command ends the step of the one before.
  bool goesOn = typing && Undo.typing;
  if (typing) {
    const TimeOfDay t = GetTime();
    const int now = ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
    if (Undo.lastTypedAt < 0 || now < Undo.lastTypedAt || now - Undo.lastTypedAt > TypingPause) goesOn = false;
    Undo.lastTypedAt = now;
  }
  for (auto& [id, h] : Undo.texts)
    if (!(goesOn && h.done > 0 && h.steps.back().what == "typing")) h.open = false;
  Undo.command = code;
  Undo.typing = typing;
}

void StartUndo() { AddTextListener(Hear); }
void StopUndo() { RemoveTextListener(Hear); }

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

std::string UndoFileName() { return Undo.fileName; }
size_t UndoBytesInMemory() { return Undo.inMemory; }

void DeleteUndoFile() {
  if (!IsHeld(Undo.file)) return;
  DeleteHeldFile(Undo.file);
  DiscardIoResult();
  Undo.fileName.clear();
  Undo.fileEnd = 0;
}

void ResetUndo() {
  DeleteUndoFile();
  Undo = UndoState{};
}
