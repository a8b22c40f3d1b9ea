// The exchange of the active file with the other one. Each file carries its
// whole state and its window, so the two change places wholesale; only the
// cursor needs a hand, as the active file's cursor is the screen's.
#include "editor/files/second_file.h"

#include <utility>

#include "common/video.h"
#include "config/settings.h"
#include "editor/core/view.h"
#include "editor/core/state.h"
#include "editor/screen/screen.h"

void SwitchWindows() {
  const uint8_t attr = Settings.ControlColor;
  if (!Ed.Other.TopLine) {
    ShowMessage(attr, "Secondary file not loaded!  ", false, true);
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
