// The second file. Each file carries its whole state and its window, so the
// two change places wholesale; only the cursor needs a hand, as the active
// file's cursor is the screen's.
#include "editor/files/second_file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/file_identity.h"
#include "common/heap.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/core/view.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/text/text_io.h"
#include "editor/text/text_compare.h"
#include "editor/screen/screen.h"

namespace {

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

// What the message row says at the end of a compare.
std::string CompareMessage(CompareEnd end) {
  switch (end) {
    case CompareEnd::Equal: return "Files equal!";
    case CompareEnd::EndReached: return "EOF reached";
    case CompareEnd::EndReachedNotEqual: return "EOF reached - not equal";
    case CompareEnd::ReadError: return "Error reading overflow file!";
    case CompareEnd::Differ: break;
  }
  return "Record not equal";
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

// The pair that differs goes to the tops of both windows (read in from the
// overflow files when it lies beyond memory). A file whose line cannot be
// brought in (the user kept a marked block) stays as it was, and the message
// then says where the difference is.
void ShowDifference(FileState& a, FileState& o, const TextComparison& out, std::string& message) {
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
  if (!shownA || !shownB) message = "Record not equal at line " + std::to_string(out.diffA) + "!";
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
  const TextComparison out = CompareTexts(a, o);
  std::string message = CompareMessage(out.end);
  if (out.end == CompareEnd::Differ) ShowDifference(a, o, out, message);
  ShowMessage(attr, message, MessageEnd::StandingText, MessageSound::Beep);
}
