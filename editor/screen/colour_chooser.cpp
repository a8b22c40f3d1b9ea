// The colour chooser draws everything, its frames too, in the attribute it
// shows, and leaves the cursor as it is.
#include "editor/screen/colour_chooser.h"

#include <algorithm>
#include <string>

#include "common/keyboard.h"
#include "config/settings.h"
#include "editor/screen/ascii_table.h"
#include "editor/screen/screen.h"

namespace {

// The 25 cells inside the frame match the fixed texts of ShowAttribute, which are 25 characters
// long.
constexpr int Width = 27;
constexpr int BoxHeight = 9;
// The saved area reaches ten rows below the box.
constexpr int SavedHeight = 19;

// A number left-aligned in a field of width blanks.
std::string LeftField(int value, size_t width) {
  // The value must not have more than width digits, because the subtraction is unsigned and would
  // wrap; 15 in 2 and 255 in 3 just fit.
  std::string s = std::to_string(value);
  return s + std::string(width - s.size(), ' ');
}

void ShowAttribute(int x, int y, uint8_t a) {
  // The shorter box comes first for its bottom edge, which stays on row y + 4 as a divider once
  // the full frame has gone over it.
  DRAW_BOX(x, y, x + Width - 1, y + 4, a);
  DRAW_BOX(x, y, x + Width - 1, y + BoxHeight - 1, a);
  FASTDISPLAY(x + 1, y + 1, a, "  This is                ");
  FASTDISPLAY(x + 1, y + 2, a, "       how it will       ");
  FASTDISPLAY(x + 1, y + 3, a, "                appear!  ");
  for (int r = y + 5; r <= y + 7; ++r) FASTDISPLAY(x + 1, r, a, std::string(25, ' '));
  FASTDISPLAY(x + 1, y + 5, a, "  BGrnd=      FGrnd=     ");
  // The high four bits are the background, the low four the foreground: attribute 30 shows 1 and
  // 14.
  FASTDISPLAY(x + 10, y + 5, a, LeftField(a / 16, 2));
  FASTDISPLAY(x + 22, y + 5, a, LeftField(a % 16, 2));
  FASTDISPLAY(x + 5, y + 6, a, "Hex: " + HexByte(a));
  FASTDISPLAY(x + 14, y + 6, a, "Dec: " + LeftField(a, 3));
  FASTDISPLAY(x + 1, y + 7, a, "  =Next  =Prior ESC=Exit ");
  FASTDISPLAY(x + 2, y + 7, a, "\x18");
  FASTDISPLAY(x + 8, y + 7, a, "\x19");
}

}  // namespace

void ColourChooser(int x, int y) {
  x = std::clamp(x, 1, ScreenCols - Width + 1);
  y = std::clamp(y, 1, ScreenRows - SavedHeight + 1);
  const int x2 = x + Width - 1;
  // The restore after the loop must name this same rectangle, since the screen stack keeps the
  // cells but not their coordinates.
  if (!SaveScreen(x, y, x2, y + SavedHeight - 1)) return;
  // A reference into the shared state, so each step is kept at once; its eight bits make ++ and --
  // wrap without a test.
  uint8_t& a = ScreenLayer.ChooserColour;
  OpenBox(x, y, x2, y + BoxHeight - 1, a, true, a);
  for (;;) {
    ShowAttribute(x, y, a);
    const KeyCode k = GetKey();
    if (k == Key::Home || k == Key::Up || k == Key::PgUp)
      ++a;
    else if (k == Key::End || k == Key::Down || k == Key::PgDn)
      --a;
    else if (k == Key::CtrlF1)
      AsciiTable(Settings.AsciiX, Settings.AsciiY);
    else if (k == Key::Esc)
      break;
  }
  RestoreScreen(x, y, x2, y + SavedHeight - 1);
}

void ColourChooserCommand() { ColourChooser(25, 5); }
