/*
 * Puts a yes/no question in a box over the screen and returns the answer; it moves or unmarks
 * nothing itself.
 */
#include "editor/screen/block_question.h"

#include <cstdint>

#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/screen/screen.h"

bool AskBlockScroll() {
  // A screen that cannot be saved counts as no, without asking.
  if (!SaveScreen(26, 15, 65, 21)) return false;
  Beep(2000);
  const int x = WhereX(), y = WhereY();
  const uint8_t attr = Settings.AlarmLo;
  OpenBox(26, 15, 65, 21, Settings.AlarmBorder, true, attr);
  static const char* const text[] = {
      "A marked  block  will be scrolled to", "the  overflow file.  The block  will",
      "be  unmarked,   disallowing  further", "operations on the block. Do you wish",
      "to continue (Y/N):   "};
  for (int i = 0; i < 5; ++i) FASTDISPLAY(28, 16 + i, attr, text[i]);
  // The fifth text is on row 16 + 4; its colon is at column 45.
  GotoXY(47, 20);
  KeyCode k;
  // Esc and Enter do not answer.
  do {
    k = GetKey();
  } while (k != 'N' && k != 'Y' && k != 'n' && k != 'y');
  RestoreScreen(26, 15, 65, 21);
  GotoXY(x, y);
  return k == 'Y' || k == 'y';
}
