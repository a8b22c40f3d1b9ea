// The option menus (F6, F7, F8, F9, Alt-A): a prompt on the message row,
// one more key (F1 shows the menu's help and asks again, letters in either
// case), the action, and the standing text written back.
#include <string>

#include "common/letter_case.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/screen_modes.h"
#include "editor/files/second_file.h"
#include "editor/core/editing.h"
#include "editor/text/line_store.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/files/blocks.h"
#include "editor/files/find.h"
#include "editor/screen/help.h"
#include "editor/screen/print.h"
#include "editor/screen/screen.h"

namespace {

// Asks for the menu's key; letters come back in upper case, other keys as read.
KeyCode MenuKey(const std::string& prompt, HelpPage helpTopic) {
  WriteField(1, MessageRow, 1, Settings.ControlColor, prompt);
  KeyCode k = GetKey();
  while (k == Key::F1) {
    ShowHelp(helpTopic);
    WriteField(1, MessageRow, 1, Settings.ControlColor, prompt);
    k = GetKey();
  }
  if (k <= 0xFF) k = UpperAscii(static_cast<unsigned char>(k));
  return k;
}

// The block is marked when both ends are set in files of one name, lie in
// the active chain, and the end does not come before the start.
void BlockTest() {
  const LineRec* s = Ed.BlockStart;
  const LineRec* e = Ed.BlockEnd;
  // Ends left in the other file's chain (a file of the same name there) would
  // make a block across two chains; they do not mark a block.
  const LineRec* first = FirstLine(Ed.Active.TopLine);
  Ed.Active.BlockMarked = s && e && Ed.BlockStartFile == Ed.BlockEndFile && LineInChain(first, s) && LineInChain(first, e) &&
                   (e->number > s->number || (s == e && Ed.BlockStartCol <= Ed.BlockEndCol));
  if (Ed.Other.BlockMarked) {
    Ed.Other.BlockMarked = false;
    if (Ed.ScreenMode != Mode::Full) PaintOtherWindow();
  }
  PaintActiveWindow();
}

void DeleteColumnEverywhere() {
  const int col = CurrentColumn();
  for (LineRec* l = FirstLine(Ed.Active.TopLine); l; l = l->next) {
    if (col >= 1 && l->len >= col) {
      std::string t = LineText(l);
      t.erase(static_cast<size_t>(col - 1), 1);
      SetText(Ed.Active, l, t);
      Ed.Active.Modified = true;
    }
  }
}

void RemoveTrailingBlanks() {
  for (LineRec* l = FirstLine(Ed.Active.TopLine); l; l = l->next) {
    if (l->len > 0 && l->text[l->len - 1] == ' ') {
      int n = l->len;
      while (n > 0 && l->text[n - 1] == ' ') --n;
      CutLine(Ed.Active, l, n);
      Ed.Active.Modified = true;
    }
  }
}

}  // namespace

void ScreenMenuCommand() {
  KeyCode k = MenuKey("Option (F,H,V,F1):          ", HelpPage::ScreenModes);
  Mode chosen = k == 'F' ? Mode::Full : k == 'H' ? Mode::Horizontal : Mode::Vertical;
  if (k == 'F' || k == 'H' || k == 'V') {
    if (!Ed.Other.TopLine)
      ShowMessage(Settings.ControlColor, "Secondary file not loaded!  ", MessageEnd::Stays, MessageSound::Beep);
    else if (chosen != Ed.ScreenMode)
      ScreenModeCommand(chosen);
  }
  ShowStandingText();
}

void FindMenuCommand() {
  KeyCode k = MenuKey("Option (F,N,P,F1):          ", HelpPage::FindReplace);
  if (k == 'F' || k == 'N' || k == 'P') {
    Ed.SearchForward = k != 'P';
    FindCommand(k == 'F' ? Search::New : Search::Again);
  }
  ShowStandingText();
}

void ReplaceMenuCommand() {
  KeyCode k = MenuKey("Option (R,N,P,F1):          ", HelpPage::FindReplace);
  if (k == 'R' || k == 'N' || k == 'P') {
    Ed.SearchForward = k != 'P';
    ReplaceCommand(k == 'R' ? Search::New : Search::Again);
  }
  ShowStandingText();
}

void BlockMenuCommand() {
  KeyCode k = MenuKey("Option (S,E,C,M,D,P,F1):    ", HelpPage::Blocks);
  FileState& f = Ed.Active;
  const bool anyBlock = Ed.Active.BlockMarked || Ed.Other.BlockMarked;
  switch (k) {
    case 'S':
      Ed.BlockStart = f.CurLine;
      Ed.BlockStartCol = CurrentColumn();
      Ed.BlockStartFile = f.FileName;
      if (!Ed.BlockEnd) Ed.BlockEnd = Ed.BlockStart;
      BlockTest();
      break;
    case 'E':
      Ed.BlockEnd = f.CurLine;
      Ed.BlockEndCol = CurrentColumn() - 1;  // the block ends just before the cursor
      Ed.BlockEndFile = f.FileName;
      BlockTest();
      break;
    case 'C':
      if (anyBlock) BlockCopyCommand();
      break;
    case 'M':
      if (anyBlock) BlockMoveCommand();
      break;
    case 'D':
      if (anyBlock) BlockDeleteCommand();
      break;
    case Key::Left:
    case Key::Right:
      if (anyBlock) BlockShiftCommand(k);
      break;
    case 'P':
      if (Ed.Active.BlockMarked) PrintLines(Ed.Active.FileName, Ed.BlockStart, Ed.BlockEnd);
      break;
    default:
      break;
  }
  ShowStandingText();
}

void MiscMenuCommand() {
  KeyCode k = MenuKey("Misc functions (D,U,L,S,F1):", HelpPage::Misc);
  if (Ed.Active.TopLine) {
    if (k == 'D') DeleteColumnEverywhere();
    if (k == 'U' || k == 'L') ConvertCase(k == 'U');
    if (k == 'S') RemoveTrailingBlanks();
  }
  PaintActiveWindow();
  ShowStandingText();
}
