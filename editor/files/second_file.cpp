// The second file. Each file carries its whole state and its window, so the
// two change places wholesale; only the cursor needs a hand, as the active
// file's cursor is the screen's.
#include "editor/files/second_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "common/file_identity.h"
#include "common/heap.h"
#include "common/tabs.h"
#include "common/ioresult.h"
#include "common/video.h"
#include "common/work_meter.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/text/text_chars.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/core/view.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/text/text_io.h"
#include "editor/text/text_walk.h"
#include "editor/screen/screen.h"

namespace {

// Where the compare through the overflow files shows how far it has got.
constexpr int ComparePercentCol = 58;

// Both files name one host file: each is a copy of its own, and a save of
// one replaces what the other saved.
bool SameHostFile(const FileState& a, const FileState& b) {
  if (a.Host.present && b.Host.present) return a.Host.dev == b.Host.dev && a.Host.ino == b.Host.ino;
  return !a.Host.path.empty() && a.Host.path == b.Host.path;
}

int32_t LinesThatFit() {
  return static_cast<int32_t>(HeapFreeBytes() / static_cast<uint32_t>(Ed.LineRecSize));
}

}  // namespace

void SwitchWindows() {
  const uint8_t attr = Settings.ControlColor;
  if (!Ed.Other.TopLine) {
    ShowMessage(attr, "Secondary file not loaded!  ", MessageEnd::Stays, MessageSound::Beep);
  } else {
    Ed.Active.CursorX = WhereX();
    Ed.Active.CursorY = WhereY();
    std::swap(Ed.Active, Ed.Other);
    GotoXY(Ed.Active.CursorX, Ed.Active.CursorY);
    SetEditCursorShape(Ed.Active.InsertMode);
    // Split, both windows already show their files.
    if (Ed.ScreenMode == Mode::Full) PaintActiveWindow();
    FASTDISPLAY(45, 25, attr, Ed.Active.InsertStatus);
    DrawDivider();
    ShowPosition(Ed.Active);
  }
  SetStandingText(Ed.Active.FileName);
  ShowStandingText();
}

void WarnWhenBothWindowsHoldOneFile() {
  if (Ed.Other.TopLine && SameHostFile(Ed.Active, Ed.Other)) Alert("File also loaded in the other window!");
}

void SecondFileCommand() {
  if (!Ed.Other.TopLine && Ed.Active.TopLine) {
    // Room for the second file: lines of the first go to its overflow file
    // while it holds more than a third of what memory can take.
    for (int i = 0; i < 5 && Ed.Active.LastLine->number / 3 > LinesThatFit() - Settings.WorkSpace + 1; ++i)
      MakeRoom(50, WhichFile::Active);
  }
  if (Ed.Other.TopLine && Ed.Active.TopLine) {
    SwitchWindows();
    return;
  }
  if (!MemoryCheck(MemoryFull::Partial)) return;
  if (Ed.Other.TopLine) {
    TextClosed(Ed.Other);
    FreeLines(FirstLine(Ed.Other.TopLine), Ed.Other.LastLine, ChainFrom::Here);
  }

  // The active file is parked whole as the other file; the new active set
  // keeps only the window and the name (the dialog's Esc comes back to it).
  Ed.Active.CursorX = WhereX();
  Ed.Active.CursorY = WhereY();
  Ed.Other = std::move(Ed.Active);
  Ed.Active = FileState{};
  Ed.Active.Win = Ed.Other.Win;
  Ed.Active.FileName = Ed.Other.FileName;

  if (EnterFileName()) {
    if (HeapFreeBytes() < static_cast<uint32_t>(Ed.LineRecSize) * static_cast<uint32_t>(Settings.WorkSpace))
      MakeRoom(Settings.WorkSpace,
               Ed.Active.LastLine->number > Ed.Other.LastLine->number ? WhichFile::Active : WhichFile::Other);
    WarnWhenBothWindowsHoldOneFile();
    return;
  }
  // Cancelled: the first file comes back as it was.
  Ed.Active = std::move(Ed.Other);
  Ed.Other = FileState{};
  // The dialog drew rows 24 and 25 for the empty set that stood in: they
  // show the first file's name and insert status again.
  Repaint(RepaintArea::Command);
  ShowPosition(Ed.Active);
  GotoXY(Ed.Active.CursorX, Ed.Active.CursorY);
  SetEditCursorShape(Ed.Active.InsertMode);
}

// ---------------------------------------------------------------- compare

namespace {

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

// Makes line n of the active file's whole text the top line of its window,
// with the cursor on it (read in from the overflow file when it lies beyond
// memory).
bool ShowAtTop(int32_t n) {
  LineRec* l = PageToTextLine(n);
  if (!l) return false;
  Ed.Active.TopLine = Ed.Active.CurLine = l;
  return true;
}

// The message when the walks end: a read error ends a walk like the end of
// the text would, and must not pass for one.
std::string WalksEndMessage(bool moreA, bool moreB) {
  if (PeekIoResult() != 0) {
    DiscardIoResult();
    return "Error reading overflow file!";
  }
  return moreA == moreB ? "Files equal!" : "EOF reached - not equal";
}

// What a compare found: its message and, for lines that differ, their
// numbers in the two texts (0 when none differ).
struct CompareOutcome {
  std::string message;
  int32_t diffA = 0, diffB = 0;
};

// Compares the lines after the cursors' lines of the two texts, in memory
// and in their overflow files.
CompareOutcome CompareTexts(FileState& a, FileState& o) {
  const uint8_t attr = Settings.ControlColor;
  CompareOutcome out;
  PrepareChannels();
  TextWalk wa, wb;
  BeginWalk(wa, a, a.CurLine->next, CompareChannels[0]);
  BeginWalk(wb, o, o.CurLine->next, CompareChannels[1]);
  const bool hasA = WalkHasLine(wa), hasB = WalkHasLine(wb);
  if (!hasA || !hasB) {
    out.message = hasA == hasB ? "Files equal!" : "EOF reached";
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
        out.message = WalksEndMessage(gotA, gotB);
        break;
      }
      if (!SameLine(a, ra, wa.line, o, rb, wb.line)) {
        out = {"Record not equal", na, nb};
        break;
      }
      if (!WalkHasLine(wa) || !WalkHasLine(wb)) {
        out.message = WalksEndMessage(WalkHasLine(wa), WalkHasLine(wb));
        break;
      }
    }
    if (longWork) WorkEnd();
  }
  EndWalk(wa);
  EndWalk(wb);
  return out;
}

// The pair that differs goes to the tops of both windows (read in from the
// overflow files when it lies beyond memory). A file whose line cannot be
// brought in (the user kept a marked block) stays as it was, and the message
// then says where the difference is.
void ShowDifference(FileState& a, FileState& o, CompareOutcome& out) {
  const bool shownA = ShowAtTop(out.diffA);
  bool shownB = false;
  if (shownA) {
    // The other file's store works as the active one for a moment; nothing
    // of the screen changes meanwhile.
    std::swap(Ed.Active, Ed.Other);
    shownB = ShowAtTop(out.diffB);
    std::swap(Ed.Active, Ed.Other);
    SetStandingText(Ed.Active.FileName);
    GotoXY(a.Win.Left + 1, a.Win.Top);
  }
  if (shownB) {
    o.CursorX = o.Win.Left + 1;
    o.CursorY = o.Win.Top;
  }
  if (!shownA || !shownB) out.message = "Record not equal at line " + std::to_string(out.diffA) + "!";
  PaintActiveWindow();
  if (Ed.ScreenMode != Mode::Full) PaintOtherWindow();
}

}  // namespace

void CompareFilesCommand() {
  const uint8_t attr = Settings.ControlColor;
  FileState& a = Ed.Active;
  FileState& o = Ed.Other;
  if (!o.TopLine) {
    ShowMessage(attr, "Secondary file not loaded!  ", MessageEnd::StandingText, MessageSound::Beep);
    return;
  }
  CompareOutcome out = CompareTexts(a, o);
  if (out.diffA > 0) ShowDifference(a, o, out);
  ShowMessage(attr, out.message, MessageEnd::StandingText, MessageSound::Beep);
}
