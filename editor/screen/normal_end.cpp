// The normal end of a run.
#include "editor/screen/normal_end.h"

#include <cstdint>

#include "common/platform.h"
#include "common/video.h"
#include "editor/screen/screen.h"

namespace {
// The colour of plain console text, in which the closing effect clears.
constexpr uint8_t ConsoleAttr = 0x07;
}

void ExitEditor() {
  SetCursorShape(CursorShape::Hidden);
  // The blank area grows from (11, 10)-(70, 16) to the whole screen.
  for (int i = 10; i >= 1; --i) {
    for (int j = 2; j >= 1; --j) {
      ScrollWindow(i + j - 1, i, 82 - i - j, 26 - i, 0, ConsoleAttr);
      Delay(10);
    }
  }
  ClearScreen(ConsoleAttr);
  GotoXY(1, 2);
  FASTDISPLAY(1, 1, 0x1F, "RIX has Completed!");
  StoreCursorShape(false);
  ProgramExit(0);
}
