// The help pages: the general key summary over the whole screen, and five
// boxed pages for the commands behind the prefix keys and the byte editor.
// Key names are bright text, descriptions normal text, frames the border
// colour of the help group.
#include "editor/screen/help.h"

#include <span>

#include "config/config_block.h"
#include "config/settings.h"
#include "editor/screen/screen.h"

namespace {

// ---------------------------------------------------------------- page 1

// One row of the two-column summary: key names at columns 12 and 47, each
// description at its own column.
struct SummaryRow {
  int row;
  const char* leftKey;
  const char* leftText;
  // One blank after the key name, that is 12 plus its length plus 1: F1 gives 15, ^PgUp gives 18.
  int leftCol;
  const char* rightKey;
  const char* rightText;
  // Worked out the same way from column 47: F2 gives 50, F10 gives 51.
  int rightCol;
};

constexpr SummaryRow Summary[] = {
    {6, "F1", "-- Help", 15, "F2", "-- Load a file", 50},
    {7, "F3", "-- Save file", 15, "F4", "-- Quit", 50},
    {8, "F5", "-- Load/toggle secondary file", 15, "F6", "-- Edit screen modes (F1-Help)", 50},
    {9, "F7", "-- Find string (F1-Help)", 15, "F8", "-- Replace string (F1-Help)", 50},
    {10, "F9", "-- Block Functions (F1-Help)", 15, "F10", "-- Execute DOS commands", 51},
    {11, "^PgUp", "-- Top of file", 18, "^PgDn", "-- Bottom of file", 53},
    {12, "^Home", "-- Top of screen", 18, "^End", "-- Bottom of screen", 52},
    {13, "^P", "-- Print current file", 15, "^C", "-- Change path/dir", 50},
    {14, "^D", "-- Display directory", 15, "^G", "-- Goto % or line number", 50},
    {15, "^F1", "-- ASCII table", 16, "^F2", "-- Delete Line", 51},
    {16, "^F3", "-- File Compare", 16, "^F7", "-- Byte Editor (F1-Help)", 51},
    {17, "^F8", "-- Calculator", 16, "Enter", "-- New Line", 53},
    {18, "^Z", "-- Undo", 15, "^R", "-- Redo", 50},
};

// 28 characters long. Both kinds of page add two characters on each side and place the resulting
// 32 by fixed offsets, so another length would need new offsets.
const char* const PressAnyKey = "Press any key to continue...";

void DrawKeySummary() {
  const uint8_t hi = Settings.HelpHi, lo = Settings.HelpLo, border = Settings.HelpBorder;
  OpenBox(1, 1, 80, 25, border, true, lo);
  // Written after OpenBox because the rule also replaces the frame's side cells on this row.
  FASTDISPLAY(1, 5, border, std::string(80, '\xCD'));
  FASTDISPLAY(26, 3, hi, "  R I X   T E X T   E D I T O R  ");
  for (const SummaryRow& r : Summary) {
    FASTDISPLAY(12, r.row, hi, r.leftKey);
    FASTDISPLAY(r.leftCol, r.row, lo, r.leftText);
    FASTDISPLAY(47, r.row, hi, r.rightKey);
    FASTDISPLAY(r.rightCol, r.row, lo, r.rightText);
  }
  FASTDISPLAY(9, 19, hi, "Control keys:");
  FASTDISPLAY(14, 20, lo, "Line up/down                 Page up/down");
  FASTDISPLAY(14, 21, lo, "Home-Start of line           End-End of line");
  FASTDISPLAY(14, 22, lo, "Isrt/del character");
  // Column 43 stands under the right-hand halves of the two rows above, which begin 29 characters
  // after column 14.
  FASTDISPLAY(43, 22, lo, "Move cursor right/left");
  FASTDISPLAY(68, 23, lo, ReleaseText());
  // The frame closes on row 24; row 25 is black but for the footer's frame.
  DRAW_BOX(1, 1, 80, 24, border);
  ScrollWindow(1, 25, 80, 25, 0, 0);
  // The text fills columns 24 to 55 over the large frame's bottom edge. The small frame has to
  // follow it, because its left side takes column 24, where the text has a blank.
  FASTDISPLAY(24, 24, hi, std::string("  ") + PressAnyKey + "  ");
  DRAW_BOX(24, 23, 56, 25, border);
}

// ---------------------------------------------------------------- pages 2 to 6

// One line of a boxed page; columns and rows count from the box's upper-left
// corner. A line without a key name has key nullptr.
struct HelpLine {
  int row;
  // Not read when key is nullptr; the tables put 0 there.
  int keyCol;
  const char* key;
  int textCol;
  const char* text;
};

struct HelpBox {
  // Screen columns and rows, both corners included. ShowHelp saves just this rectangle, so a line
  // that reached outside it would stay on the screen after the page closes.
  int x1, y1, x2, y2;
  const char* title;
  int titleBack;  // the title starts this many columns left of the box's middle
  // A view of one of the tables above the list of pages; they are constants that last as long as
  // the program, and each may have its own number of lines.
  std::span<const HelpLine> lines;
};

// Only the first line of each group spells out F7 or F8; the others pad with blanks so that the
// command letters share a column.
constexpr HelpLine FindReplaceLines[] = {
    {2, 2, "F7:  F", 9, "-- Find first occurance of string"},
    {3, 2, "     N", 9, "-- Find next"},
    {4, 2, "     P", 9, "-- Find prior"},
    {5, 2, "F8:  R", 9, "-- Replace first occurance of string"},
    {6, 2, "     N", 9, "-- Replace next"},
    {7, 2, "     P", 9, "-- Replace prior"},
    {9, 0, nullptr, 14, "Options:"},
    {10, 16, "C", 18, "-- Observe upper/lower case"},
    {11, 16, "A", 18, "-- Replace all occurances"},
    {12, 16, "P", 18, "-- Prompt before replacing"},
    {13, 16, "G", 18, "-- Global-start at beginning of file"},
};

constexpr HelpLine BlockLines[] = {
    {2, 2, "F9 S", 7, "-- Mark Start of Block"},
    {3, 2, "F9 E", 7, "-- Mark End of Block"},
    {4, 2, "F9 C", 7, "-- Copy Block to Cursor Position"},
    {5, 2, "F9 M", 7, "-- Move Block to Cursor Position"},
    {6, 2, "F9 D", 7, "-- Delete a Block"},
    {7, 2, "F9 P", 7, "-- Print a Block"},
    {8, 2, "F9\x1B\x1A", 7, "-- Shift a Block"},  // the left and right arrow glyphs
};

// In the demark rows the key stands to the right of its text: the 22-character texts from column 8
// end at 29 and the key follows at 31. The short texts start at 22, under "Up" and "Left".
constexpr HelpLine ScreenModeLines[] = {
    {2, 2, "F6 F", 7, "-- Full screen edit"},
    {3, 2, "F6 H", 7, "-- Horizontal split screen edit"},
    {4, 2, "F6 V", 7, "-- Vertical split screen edit"},
    {6, 0, nullptr, 2, "Cursor position sets demark line"},
    {8, 0, nullptr, 2, "To adjust demark lines:"},
    {9, 31, "^F5", 8, "Horiz. mode:  Up    --"},
    {10, 31, "^F6", 22, "Dn    --"},
    {11, 31, "^F5", 8, "Vert. mode    Left  --"},
    {12, 31, "^F6", 22, "Right --"},
};

constexpr HelpLine ByteEditorLines[] = {
    {2, 2, "F1  ", 7, "-- Help Screen"},
    {3, 2, "F2  ", 7, "-- ASCII Table"},
    {4, 2, "F3  ", 7, "-- Toggle Edit Mode: (ASCII/Hex/Draw)"},
    {5, 0, nullptr, 14, "   ASCII Mode: Enter ASCII Values"},
    {6, 0, nullptr, 14, "   HEX Mode: Enter Hex Values"},
    {7, 0, nullptr, 14, "   Draw Mode: Draw with arrow keys"},
    {8, 2, "F4   ", 7, "-- Toggle Chsracter set for Draw mode"},
    {9, 2, "F5   ", 7, "-- Calculator"},
    {10, 2, "F6   ", 7, "-- Raise/lower pen in Draw mode"},
    {11, 2, "ESC ", 7, "-- ESC to exit Byte Editor"},
    {12, 2, "ENTER", 7, "-- ENTER makes changes"},
};

constexpr HelpLine MiscLines[] = {
    {2, 2, "AltA D", 9, "-- Delete column at cursor"},
    {3, 2, "AltA U", 9, "-- Change file to Upper case"},
    {4, 2, "AltA L", 9, "-- Change file to Lower case"},
    {5, 2, "AltA S", 9, "-- Delete trailing text spaces"},
    {6, 2, "  ", 9, "-- "},
    {7, 2, "  ", 9, "-- "},
};

// Pages 2 to 6, in that order.
constexpr HelpBox Boxes[] = {
    {9, 6, 64, 21, "[ FIND/REPLACE HELP - OPTIONS ]", 15, FindReplaceLines},
    {16, 6, 59, 16, "[ BLOCK FUNCTIONS ]", 9, BlockLines},
    {18, 3, 57, 17, "[ EDIT MODE FUNCTIONS ]", 11, ScreenModeLines},
    {13, 7, 62, 21, "[ BYTE EDITOR FUNCTIONS ]", 12, ByteEditorLines},
    {18, 6, 57, 14, "[ MISCELLANEOUS FUNCTIONS ]", 12, MiscLines},
};

// Title and footer lie on the frame's top and bottom rows, so both are written after OpenBox has
// drawn the frame.
void DrawBoxedPage(const HelpBox& b) {
  const uint8_t hi = Settings.HelpHi, lo = Settings.HelpLo;
  OpenBox(b.x1, b.y1, b.x2, b.y2, Settings.HelpBorder, true, lo);
  // The division rounds down: for the find page (64 - 9) / 2 + 9 is 36, so its title and its
  // footer both start at column 21.
  const int middle = (b.x2 - b.x1) / 2 + b.x1;
  FASTDISPLAY(middle - b.titleBack, b.y1, hi, b.title);
  FASTDISPLAY(middle - 15, b.y2, hi, std::string("[ ") + PressAnyKey + " ]");
  for (const HelpLine& l : b.lines) {
    // The test keeps a null key name from being displayed; such a line has its text alone.
    if (l.key) FASTDISPLAY(b.x1 + l.keyCol, b.y1 + l.row, hi, l.key);
    FASTDISPLAY(b.x1 + l.textCol, b.y1 + l.row, lo, l.text);
  }
}

}  // namespace

void ShowHelp(HelpPage page) {
  // A value outside the pages (a cast number) shows nothing.
  const int n = static_cast<int>(page);
  if (n < static_cast<int>(HelpPage::Keys) || n > static_cast<int>(HelpPage::Misc)) return;
  int x1 = 1, y1 = 1, x2 = ScreenCols, y2 = ScreenRows;
  if (page != HelpPage::Keys) {
    const HelpBox& b = Boxes[n - 2];
    x1 = b.x1, y1 = b.y1, x2 = b.x2, y2 = b.y2;
  }
  if (!SaveScreen(x1, y1, x2, y2)) return;
  SetCursorShape(CursorShape::Hidden);
  if (page == HelpPage::Keys)
    DrawKeySummary();
  else
    DrawBoxedPage(Boxes[n - 2]);
  GetKey();
  RestoreScreen(x1, y1, x2, y2);
  SetEditCursorShape();
}
