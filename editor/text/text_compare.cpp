// The compare's walk through two whole texts: line by line in memory, and
// where both walks are in overflow files of one form, equal stretches passed
// in bulk straight from the two read buffers.
#include "editor/text/text_compare.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/ioresult.h"
#include "common/tabs.h"
#include "common/text_channel.h"
#include "common/work_meter.h"
#include "config/settings.h"
#include "editor/core/state.h"
#include "editor/text/text_chars.h"
#include "editor/text/text_walk.h"

namespace {

// Where the compare through the overflow files shows how far it has got.
constexpr int ComparePercentCol = 58;

// The two reading channels of a compare, one for each overflow file, with
// buffers larger than a channel's own so that a long compare makes few reads.
TextChannel CompareChannels[2];
constexpr size_t CompareBufferSize = 128 * 1024;
uint8_t CompareBuffers[2][CompareBufferSize];

// Gives each compare channel its large buffer (a channel that is open keeps
// the one it has).
void PrepareChannels() {
  for (int i = 0; i < 2; ++i) SetTextBuffer(CompareChannels[i], CompareBuffers[i], CompareBufferSize);
}

// A line of a walk as the editor holds it in memory: tabs expanded, cut to
// MaxLineLen.
std::string AsInMemory(const std::string& raw) {
  std::string s = raw;
  ExpandTabStops(s, Ed.MaxLineLen);
  if (static_cast<int>(s.size()) > Ed.MaxLineLen) s.resize(static_cast<size_t>(Ed.MaxLineLen));
  return s;
}

// The bytes of the two texts mean the same characters only when both are
// PC texts; otherwise their lines are compared character by character.
bool BytesAlike(const FileState& a, const FileState& b) {
  return a.Form == TextForm::Pc && b.Form == TextForm::Pc;
}

bool SameChars(const FileState& fa, const std::string& a, const FileState& fb, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && TextCodePoint(fa, static_cast<uint8_t>(a[i])) != TextCodePoint(fb, static_cast<uint8_t>(b[i])))
      return false;
  return true;
}

bool SameLine(const FileState& fa, const LineRec* ra, const std::string& la, const FileState& fb, const LineRec* rb,
              const std::string& lb) {
  const char* ta = ra ? reinterpret_cast<const char*>(ra->text) : la.data();
  const size_t na = ra ? ra->len : la.size();
  const char* tb = rb ? reinterpret_cast<const char*>(rb->text) : lb.data();
  const size_t nb = rb ? rb->len : lb.size();
  if (na == nb && std::memcmp(ta, tb, na) == 0) return true;
  if (ra && rb && BytesAlike(fa, fb)) return false;
  // A line of an overflow file holds its tabs: it is compared as memory
  // would hold it.
  const std::string ea = ra ? std::string(ta, na) : AsInMemory(la);
  const std::string eb = rb ? std::string(tb, nb) : AsInMemory(lb);
  return BytesAlike(fa, fb) ? ea == eb : SameChars(fa, ea, fb, eb);
}

// Both walks in their overflow files, with lines of one form: the equal
// whole lines ahead are passed in bulk, straight from the two buffers.
void PassEqualRun(TextWalk& a, TextWalk& b) {
  while (a.inFile && b.inFile && !a.ended && !b.ended) {
    const uint8_t *da, *db;
    const size_t na = TextBuffered(*a.ch, &da), nb = TextBuffered(*b.ch, &db);
    if (na == 0 || nb == 0) return;
    const size_t n = std::min(na, nb);
    // The equal stretch: blocks first, then bytes.
    size_t same = 0;
    constexpr size_t Block = 4096;
    while (same + Block <= n && std::memcmp(da + same, db + same, Block) == 0) same += Block;
    while (same < n && da[same] == db[same]) ++same;
    const void* lf = same ? memrchr(da, '\n', same) : nullptr;
    if (!lf) return;  // the next line is compared whole
    const size_t k = static_cast<size_t>(static_cast<const uint8_t*>(lf) - da) + 1;
    const int32_t lines = static_cast<int32_t>(std::count(da, da + k, '\n'));
    TextSkip(*a.ch, k);
    TextSkip(*b.ch, k);
    a.number += lines;
    b.number += lines;
    if (EofText(*a.ch)) a.ended = true;
    if (EofText(*b.ch)) b.ended = true;
    if (same < n) return;  // a difference lies in the next line
  }
}

// How the walks ended: a read error ends a walk like the end of the text
// would, and must not pass for one.
CompareEnd WalksEnd(bool moreA, bool moreB) {
  if (PeekIoResult() != 0) {
    DiscardIoResult();
    return CompareEnd::ReadError;
  }
  return moreA == moreB ? CompareEnd::Equal : CompareEnd::EndReachedNotEqual;
}

}  // namespace

// Compares the lines after the cursors' lines of the two texts, in memory
// and in their overflow files.
TextComparison CompareTexts(FileState& a, FileState& o) {
  const uint8_t attr = Settings.ControlColor;
  TextComparison out;
  PrepareChannels();
  TextWalk wa, wb;
  BeginWalk(wa, a, a.CurLine->next, CompareChannels[0]);
  BeginWalk(wb, o, o.CurLine->next, CompareChannels[1]);
  const bool hasA = WalkHasLine(wa), hasB = WalkHasLine(wb);
  if (!hasA || !hasB) {
    out.end = hasA == hasB ? CompareEnd::Equal : CompareEnd::EndReached;
  } else {
    const bool longWork = WalkFileBytes(a) + WalkFileBytes(o) > 0;
    if (longWork) WorkBeginBytes(WalkFileBytes(a) + WalkFileBytes(o), WorkBytes::Read, ComparePercentCol, 24, attr);
    const bool bulk = a.Ends == o.Ends && BytesAlike(a, o);
    for (;;) {
      if (bulk) PassEqualRun(wa, wb);
      const int32_t na = wa.number, nb = wb.number;
      const LineRec *ra, *rb;
      const bool gotA = WalkNext(wa, ra), gotB = WalkNext(wb, rb);
      if (!gotA || !gotB) {
        out.end = WalksEnd(gotA, gotB);
        break;
      }
      if (!SameLine(a, ra, wa.line, o, rb, wb.line)) {
        out = {CompareEnd::Differ, na, nb};
        break;
      }
      if (!WalkHasLine(wa) || !WalkHasLine(wb)) {
        out.end = WalksEnd(WalkHasLine(wa), WalkHasLine(wb));
        break;
      }
    }
    if (longWork) WorkEnd();
  }
  EndWalk(wa);
  EndWalk(wb);
  return out;
}

