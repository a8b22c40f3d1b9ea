// The commands that change which file is edited or where: quit or close
// (Esc, F4), load another file (F2) and change drive/directory (Ctrl-C).
#include <string>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/ioresult.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/text/line_store.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/files/load.h"
#include "editor/files/save.h"
#include "editor/files/second_file.h"
#include "editor/screen/check_io.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"

namespace {

// The save question of quit and load; false when the command must stop
// (cancelled, or the changes are still unsaved), with the screen repainted
// and the cursor back where it was. Changes given up with N are dropped by
// the command itself, once it goes ahead.
bool ChangesSettled() {
  const int x = WhereX(), y = WhereY();
  const SaveChanges answer = SaveChangesPrompt();
  if (answer == SaveChanges::GoOn) return true;
  if (answer == SaveChanges::NotSaved)
    ShowMessage(Settings.ControlColor, "Changes not saved...        ", MessageEnd::StandingText, MessageSound::Beep);
  Repaint(RepaintArea::Both);
  GotoXY(x, y);
  return false;
}

void DeleteOverflowFile() {
  if (!Settings.UseOverflow) return;
  DeleteHeldFile(Ed.Active.Overflow);
  CheckIO(IoCheck::Drop);
  Ed.Active.OverflowName.clear();
}

// The block ends must never point at freed records: an end in the chain about
// to be freed drops the block, marked or not.
bool BlockEndIn(const LineRec* first) {
  return (Ed.BlockStart && LineInChain(first, Ed.BlockStart)) || (Ed.BlockEnd && LineInChain(first, Ed.BlockEnd));
}

// Closes the active file of two; the other fills the editing area.
void CloseActiveFile() {
  FileState& f = Ed.Active;
  LineRec* first = FirstLine(f.TopLine);
  const bool dropBlock = Ed.Active.BlockMarked || BlockEndIn(first);
  TextClosed(f);
  FreeLines(first, f.LastLine, ChainFrom::Here);
  f.TopLine = f.CurLine = f.LastLine = nullptr;
  DeleteOverflowFile();
  if (dropBlock) ClearBlock();
  const Mode mode = Ed.ScreenMode;
  SwitchWindows();

  int x = WhereX(), y = WhereY();
  if (mode == Mode::Horizontal && y > Ed.SplitRow) y -= Ed.SplitRow - (EditTop - 1);
  if (mode == Mode::Vertical && x > Ed.SplitCol) x -= Ed.SplitCol - EditLeft;

  Ed.Active.Win = WindowGeom{EditTop, EditBottom, EditLeft, EditRight};
  FileState& a = Ed.Active;
  a.RightCol = a.LeftCol + (EditRight - EditLeft);
  if (a.RightCol > Ed.MaxLineLen + 1) {
    // Too wide for the line length: the excess comes off the left, and the
    // cursor stays on its text column.
    const int excess = a.RightCol - (Ed.MaxLineLen + 1);
    a.RightCol = Ed.MaxLineLen + 1;
    a.LeftCol = Ed.MaxLineLen + 1 - (EditRight - EditLeft);
    x += excess;
  }
  GotoXY(x, y);
  Ed.ScreenMode = Mode::Full;
  PaintActiveWindow();
}

}  // namespace

void QuitCommand() {
  if (!ChangesSettled()) return;
  Ed.Active.Modified = false;  // given up, if they were not saved
  if (Ed.Other.TopLine) {
    CloseActiveFile();
    return;
  }
  Ed.QuitRequested = true;
  DeleteOverflowFile();
}

void LoadAnotherCommand() {
  const int x = WhereX(), y = WhereY();
  if (!ChangesSettled()) return;
  GotoXY(x, y);
  const bool endsHere = BlockEndIn(FirstLine(Ed.Active.TopLine));
  if (EnterFileName()) {
    if (endsHere) ClearBlock();  // the old text and its block ends are gone
    if (Ed.ScreenMode != Mode::Full) PaintOtherWindow();
    WarnWhenBothWindowsHoldOneFile();
  }
  DrawDivider();
}

void ChangeDirCommand() {
  Ed.DriveDirText = DosCurrentDir();
  Ed.DriveDirText = InputLine("Enter Drive/Dir: ", Ed.DriveDirText, 1, MessageRow, static_cast<int>(HostNameMax), Settings.ControlColor, true).AsText();
  if (!Ed.DriveDirText.empty()) {
    bool changed = DosChangeDir(Ed.DriveDirText);
    DiscardIoResult();  // the failure is reported by the message
    if (!changed)
      ShowMessage(Settings.ControlColor, "Error fnd in dir/path name! ", MessageEnd::Stays, MessageSound::Beep);
  } else {
    ShowMessage(Settings.ControlColor, "No Drive/Directory entered!", MessageEnd::Stays, MessageSound::Beep);
  }
  ShowStandingText();
}
