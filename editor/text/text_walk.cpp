// The walk through a whole text. The text is the overflow file's lines
// 1..LinesBefore, the lines in memory, and the overflow file's lines from
// NextFileLine on (the same composition every save writes), whether or not
// memory is in step with the overflow file.
#include "editor/text/text_walk.h"

#include <algorithm>

#include "common/file_identity.h"
#include "common/ioresult.h"
#include "config/settings.h"
#include "editor/text/text_io.h"

namespace {

bool FileFollows(const FileState& f) {
  return Settings.UseOverflow && f.NextFileLine > 0 && IsHeld(f.Overflow) && !f.WindowLost;
}

}  // namespace

void BeginWalk(TextWalk& w, const FileState& f, LineRec* from, TextChannel& ch) {
  w.file = &f;
  w.ch = &ch;
  w.next = from;
  w.inFile = false;
  w.ended = !from && !FileFollows(f);
  w.number = f.LinesBefore + (from ? from->number : f.LastLine->number + 1);
  w.line.clear();
}

bool WalkToFile(TextWalk& w) {
  if (w.ended) return false;
  if (w.inFile) return true;
  const FileState& f = *w.file;
  if (!FileFollows(f)) {
    w.ended = true;
    return false;
  }
  AssignText(*w.ch, f.OverflowName);
  OpenHeldText(*w.ch, f.Overflow, false);
  if (PeekIoResult() != 0) {
    w.ended = true;
    return false;
  }
  w.inFile = true;
  // From the indexed line nearest before NextFileLine.
  int32_t passed = 0;
  if (!f.LineIndex.empty()) {
    const size_t k = std::min<size_t>(static_cast<size_t>((f.NextFileLine - 1) / LineIndexStep), f.LineIndex.size() - 1);
    if (k > 0) {
      TextSeek(*w.ch, f.LineIndex[k]);
      passed = static_cast<int32_t>(k) * LineIndexStep;
    }
  }
  for (; passed < f.NextFileLine - 1 && PeekIoResult() == 0 && !EofText(*w.ch); ++passed) ReadLine(*w.ch, w.line);
  if (PeekIoResult() != 0 || EofText(*w.ch)) w.ended = true;
  return !w.ended;
}

bool WalkHasLine(TextWalk& w) {
  if (w.next) return true;
  return WalkToFile(w);
}

bool WalkNext(TextWalk& w, const LineRec*& rec) {
  rec = nullptr;
  if (w.next) {
    rec = w.next;
    w.next = w.next->next;
    if (!w.next && !FileFollows(*w.file)) w.ended = true;
    ++w.number;
    return true;
  }
  if (!WalkToFile(w)) return false;
  ReadLine(*w.ch, w.line);
  if (PeekIoResult() != 0) {
    w.ended = true;
    return false;
  }
  ++w.number;
  if (EofText(*w.ch)) w.ended = true;
  return true;
}

void EndWalk(TextWalk& w) {
  if (w.inFile) CloseText(*w.ch);
  w.inFile = false;
}

uint64_t WalkFileBytes(const FileState& f) {
  if (!FileFollows(f)) return 0;
  const int64_t size = HeldFileSize(f.Overflow);
  if (size <= 0) return 0;
  uint64_t before = 0;
  if (!f.LineIndex.empty()) {
    const size_t k = std::min<size_t>(static_cast<size_t>((f.NextFileLine - 1) / LineIndexStep), f.LineIndex.size() - 1);
    before = f.LineIndex[k];
  }
  return static_cast<uint64_t>(size) - std::min<uint64_t>(before, static_cast<uint64_t>(size));
}
