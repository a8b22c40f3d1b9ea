// Cursor movement through the command table: where the cursor, the view and
// the window's top line end up, and which screen rows a move repaints.
#include <string>
#include <vector>

#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/movement.h"
#include "editor/core/paint.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/core/tests/row_stamps.h"

// Builds a text, places the cursor, sends keys through PerformCommand and compares the cursor, the
// view and the line numbers with expected values; a second group stamps the screen rows to see
// which ones a move painted. Each of the two tables drives one loop, and every pass tears the
// fixture down and sets it up again, so a case does not see the state left by the one before. Rows
// must be painted before they are stamped. Press hands its keys straight to the command table,
// while the held-key test goes through the keyboard queue so that painting can see the next key
// waiting.
class MovementTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // The base set-up puts the built-in settings back, so the spacing has to be set after it. The
    // Tab cases count on 5: column 1 goes to column 6.
    Settings.TabSpacing = 5;
  }
};

// A start position, the keys, and the place they must lead to. Columns are screen columns, so the
// text column is leftCol + col - 1: col 80 with leftCol 41 is text column 120.
struct MoveCase {
  const char* name;
  std::vector<std::string> text;
  int top, row, col, leftCol;  // start: window top line, cursor row and column, LeftCol
  std::vector<KeyCode> keys;
  // The first three depend on each other: wantCur = wantTop + wantRow - 1, as in 23 + 5 - 1 = 27.
  // The loop checks this too, so a new case that breaks it cannot pass.
  int wantTop, wantCur, wantRow, wantCol, wantLeft;
};

TEST_F(MovementTest, MovesLeaveCursorViewAndLinesAsExpected) {
  // As long as a line may get, so End finds no column after the text and stays on column 120. A
  // line of 100 characters leaves room: End goes to 101, shown as column 80 with LeftCol 22.
  const std::string full(120, 'x');
  // When Tab has to scroll, the text column still moves by the full step: 78 + 5 = 83, shown as
  // column 80 with LeftCol 4. Near the limit the step is cut, so 117 goes to 120 and not 122.
  // Shift-Tab mirrors this: text column 11 (column 2, LeftCol 10) goes to 6, shown as column 1
  // with LeftCol 6.
  const std::vector<MoveCase> cases = {
      {"left on the first column with LeftCol 1 does nothing", {"abc"}, 1, 1, 1, 1, {Key::Left}, 1, 1, 1, 1, 1},
      {"left on the first column scrolls one column", {"abc"}, 1, 1, 1, 5, {Key::Left}, 1, 1, 1, 1, 4},
      {"right inside the window", {"abc"}, 1, 1, 5, 1, {Key::Right}, 1, 1, 1, 6, 1},
      {"right on the last column scrolls one column", {"abc"}, 1, 1, 80, 1, {Key::Right}, 1, 1, 1, 80, 2},
      {"right scrolls up to RightCol 121", {"abc"}, 1, 1, 80, 40, {Key::Right, Key::Right}, 1, 1, 1, 80, 41},
      {"home from a scrolled view", {"abc"}, 1, 1, 30, 10, {Key::Home}, 1, 1, 1, 1, 1},
      {"end after the last character", {"abc"}, 1, 1, 1, 1, {Key::End}, 1, 1, 1, 4, 1},
      {"end on a full line stands on its last character", {full}, 1, 1, 1, 1, {Key::End}, 1, 1, 1, 80, 41},
      {"end beyond the view scrolls it", {std::string(100, 'y')}, 1, 1, 1, 1, {Key::End}, 1, 1, 1, 80, 22},
      {"end left of the view shows the last character first", {"abcde"}, 1, 1, 10, 30, {Key::End}, 1, 1, 1, 2, 5},
      {"end on an empty line in a scrolled view", {""}, 1, 1, 10, 30, {Key::End}, 1, 1, 1, 1, 1},
      {"up inside the window", Numbered(30), 1, 5, 7, 1, {Key::Up}, 1, 4, 4, 7, 1},
      {"up on the top row scrolls back", Numbered(30), 5, 1, 7, 1, {Key::Up}, 4, 4, 1, 7, 1},
      {"up on line 1 does nothing", Numbered(30), 1, 1, 7, 1, {Key::Up}, 1, 1, 1, 7, 1},
      {"down inside the window", Numbered(30), 1, 5, 7, 1, {Key::Down}, 1, 6, 6, 7, 1},
      {"down on the last row but one scrolls", Numbered(100), 1, 22, 7, 1, {Key::Down}, 2, 23, 22, 7, 1},
      {"down on the last line rides up", Numbered(5), 1, 5, 1, 1, {Key::Down}, 2, 5, 4, 1, 1},
      {"down on the last line stops at the top row",
       Numbered(5), 1, 5, 1, 1, {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down}, 5, 5, 1, 1, 1},
      {"down in a one-line file does nothing", {"only"}, 1, 1, 3, 1, {Key::Down}, 1, 1, 1, 3, 1},
      {"page down keeps the cursor row", Numbered(100), 1, 5, 9, 1, {Key::PgDn}, 23, 27, 5, 9, 1},
      {"page down near the end moves the cursor up", Numbered(30), 1, 10, 9, 1, {Key::PgDn}, 23, 30, 8, 9, 1},
      {"page down in a one-line file", {"only"}, 1, 1, 3, 1, {Key::PgDn}, 1, 1, 1, 3, 1},
      {"page up from line 1 goes to the top row", Numbered(30), 1, 10, 9, 1, {Key::PgUp}, 1, 1, 1, 9, 1},
      {"page up keeps the cursor row", Numbered(60), 30, 5, 9, 1, {Key::PgUp}, 8, 12, 5, 9, 1},
      {"page up near the start stops at line 1", Numbered(60), 5, 5, 9, 1, {Key::PgUp}, 1, 5, 5, 9, 1},
      {"ctrl-home to the window's top row", Numbered(60), 10, 12, 9, 1, {Key::CtrlHome}, 10, 10, 1, 9, 1},
      {"ctrl-end to the last row but one", Numbered(100), 10, 3, 9, 1, {Key::CtrlEnd}, 10, 31, 22, 9, 1},
      {"ctrl-end in a short file to its last line", Numbered(5), 1, 2, 9, 1, {Key::CtrlEnd}, 1, 5, 5, 9, 1},
      {"ctrl-pgup keeps LeftCol", Numbered(100), 50, 7, 30, 10, {Key::CtrlPgUp}, 1, 1, 1, 1, 10},
      {"ctrl-pgdn shows the last page", Numbered(100), 1, 7, 30, 1, {Key::CtrlPgDn}, 78, 78, 1, 1, 1},
      {"ctrl-pgdn in a short file", Numbered(5), 1, 3, 30, 1, {Key::CtrlPgDn}, 1, 1, 1, 1, 1},
      {"tab moves TAB_SPACING columns", {"abc"}, 1, 1, 1, 1, {Key::Tab}, 1, 1, 1, 6, 1},
      {"tab at the right edge scrolls the rest", {"abc"}, 1, 1, 78, 1, {Key::Tab}, 1, 1, 1, 80, 4},
      {"tab on the last column with RightCol at the line length does nothing",
       {"abc"}, 1, 1, 80, 40, {Key::Tab}, 1, 1, 1, 80, 40},
      {"tab never passes the line length", {"abc"}, 1, 1, 79, 39, {Key::Tab}, 1, 1, 1, 80, 41},
      {"shift-tab stops at column 1", {"abc"}, 1, 1, 3, 1, {Key::ShiftTab}, 1, 1, 1, 1, 1},
      {"shift-tab moves TAB_SPACING columns", {"abc"}, 1, 1, 12, 1, {Key::ShiftTab}, 1, 1, 1, 7, 1},
      {"shift-tab at the left edge scrolls back", {"abc"}, 1, 1, 2, 10, {Key::ShiftTab}, 1, 1, 1, 1, 6},
      {"ctrl-right over a comma and a blank", {"abc, def"}, 1, 1, 1, 1, {Key::CtrlRight}, 1, 1, 1, 6, 1},
      {"ctrl-left back over them", {"abc, def"}, 1, 1, 6, 1, {Key::CtrlLeft}, 1, 1, 1, 1, 1},
      {"ctrl-left from a word's middle to its start", {"abc defgh"}, 1, 1, 8, 1, {Key::CtrlLeft}, 1, 1, 1, 5, 1},
      {"ctrl-right from the last word to the next line's first", {"abc", "  def"}, 1, 1, 3, 1, {Key::CtrlRight},
       1, 2, 2, 3, 1},
      {"ctrl-right stops on an empty line", {"abc", "", "def"}, 1, 1, 2, 1, {Key::CtrlRight}, 1, 2, 2, 1, 1},
      {"ctrl-right at the end of the last line goes to its first word", {"  ab cd"}, 1, 1, 7, 1,
       {Key::CtrlRight}, 1, 1, 1, 3, 1},
      {"ctrl-left from a line's start to the previous line's last word", {"ab cd", "ef"}, 1, 2, 1, 1,
       {Key::CtrlLeft}, 1, 1, 1, 4, 1},
      {"ctrl-left skips empty lines", {"ab cd", "", "", "ef"}, 1, 4, 1, 1, {Key::CtrlLeft}, 1, 1, 1, 4, 1},
      {"ctrl-left at the start of the file does nothing", {"ab cd"}, 1, 1, 1, 1, {Key::CtrlLeft}, 1, 1, 1, 1, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // the case before gives its lines back
    // The override of this class runs here, so TabSpacing is 5 again for each case. The first pass
    // redoes the set-up the framework has just made, and the framework's own TearDown gives back
    // the last case's lines.
    SetUp();
    MakeText(c.text);
    // Place finds its lines by number, so the chain must be built and numbered first.
    Place(c.top, c.row, c.col, c.leftCol);
    Press(c.keys);
    EXPECT_EQ(Ed.Active.TopLine->number, c.wantTop);
    EXPECT_EQ(Ed.Active.CurLine->number, c.wantCur);
    EXPECT_EQ(WhereY(), c.wantRow);
    EXPECT_EQ(WhereX(), c.wantCol);
    EXPECT_EQ(Ed.Active.LeftCol, c.wantLeft);
    // RightCol is one past the last column shown: LeftCol 1 in a window of 80 columns gives 81.
    EXPECT_EQ(Ed.Active.RightCol, c.wantLeft + 80);
    // CurLine is the line on the cursor's row.
    EXPECT_EQ(Ed.Active.CurLine->number - Ed.Active.TopLine->number, WhereY() - Ed.Active.Win.Top);
    EXPECT_FALSE(Ed.Active.Modified);
    EXPECT_EQ(Texts(), c.text);
  }
}

// End cuts the trailing blanks and stands after what is left, so the cursor is on column 4 and not
// on column 7. The text does change here, yet the file must not count as modified.
TEST_F(MovementTest, EndDropsTrailingBlanksWithoutSettingModified) {
  MakeText({"abc   ", "next"});
  Press({Key::End});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "next"}));
  EXPECT_EQ(WhereX(), 4);
  EXPECT_FALSE(Ed.Active.Modified);
}

// The first 40 presses take LeftCol from 1 to 41; the other 20 must change nothing. Column 120 is
// then 41 + 80 - 1.
TEST_F(MovementTest, RightNeverShowsBeyondTheLineLength) {
  MakeText({"abc"});
  Place(1, 1, 80, 1);
  for (int i = 0; i < 60; ++i) Press({Key::Right});
  EXPECT_EQ(Ed.Active.LeftCol, 41);
  EXPECT_EQ(Ed.Active.RightCol, Ed.MaxLineLen + 1);
  EXPECT_EQ(CurrentColumn(), Ed.MaxLineLen);
}

TEST_F(MovementTest, DownKeepsTheCursorAboveTheWindowsLastRow) {
  MakeText(Numbered(100));
  for (int i = 0; i < 60; ++i) {
    Press({Key::Down});
    ASSERT_LE(WhereY(), Ed.Active.Win.Bottom - 1);
  }
  EXPECT_EQ(Ed.Active.CurLine->number, 61);
  EXPECT_EQ(Ed.Active.TopLine->number, 40);
  // The last row shows the line after the cursor's.
  EXPECT_EQ(ScreenText(23, 1, 7), "line 62");
}

// The second word starts at 95 + 2 = 97, outside the first 80 columns. The view scrolls just far
// enough to show it on the last column: 97 - 79 = 18.
TEST_F(MovementTest, WordStepsCrossLongLinesInAScrolledView) {
  std::string longLine = std::string(95, 'a') + " bcd";
  MakeText({longLine, "next"});
  Press({Key::CtrlRight});
  EXPECT_EQ(CurrentColumn(), 97);
  EXPECT_EQ(Ed.Active.LeftCol, 18);
  Press({Key::CtrlLeft});
  EXPECT_EQ(CurrentColumn(), 1);
  EXPECT_EQ(Ed.Active.LeftCol, 1);
}

TEST_F(MovementTest, LinkWindowsWithoutASecondFileMovesOnce) {
  MakeText(Numbered(50));
  Ed.LinkWindows = true;  // no second file: Ed.Other.TopLine is nil
  Place(1, 5, 10, 1);
  Press({Key::Right, Key::Down, Key::PgDn, Key::Home, Key::End, Key::CtrlHome, Key::CtrlEnd, Key::Up, Key::PgUp});
  EXPECT_EQ(Ed.Active.TopLine->number, 1);
  EXPECT_EQ(Ed.Active.CurLine->number, 21);
  EXPECT_EQ(WhereY(), 21);
  EXPECT_EQ(WhereX(), 8);  // after "line 21"
  Press({Key::CtrlPgDn});
  EXPECT_EQ(Ed.Active.TopLine->number, 28);
  Press({Key::CtrlPgUp});
  EXPECT_EQ(Ed.Active.TopLine->number, 1);
}

// ---------------------------------------------------------------- repainting

using RepaintTest = MovementTest;

// Start position as in MoveCase, but the text is lines numbered 1 to lines.
struct RepaintCase {
  const char* name;
  int lines, top, row, col, leftCol;
  std::vector<KeyCode> keys;
  // After a scroll up by one, row 1 carries the stamp of row 2, so shift is 1; a scroll down gives
  // -1.
  int shift;                 // rows left alone show the stamp of row + shift
  std::vector<int> painted;  // rows painted again; {0} for all of them
};

// A stamp of 0 means the row was written again, and blanking counts as writing: row 23 is listed
// even when no line follows to fill it. Any other stamp tells which row the contents came from, so
// a scroll can be told from a repaint that shows the same text.
TEST_F(RepaintTest, MovesPaintOnlyWhatChanged) {
  const std::vector<RepaintCase> cases = {
      {"down inside the window paints nothing", 100, 1, 5, 3, 1, {Key::Down}, 0, {}},
      {"up inside the window paints nothing", 100, 1, 5, 3, 1, {Key::Up}, 0, {}},
      {"down on the last row but one scrolls and paints the last row", 100, 1, 22, 3, 1, {Key::Down}, 1, {23}},
      {"down on the last line scrolls and leaves the opened row blank", 5, 1, 5, 3, 1, {Key::Down}, 1, {23}},
      {"up on the top row scrolls and paints the top row", 100, 10, 1, 3, 1, {Key::Up}, -1, {1}},
      {"left and right inside the window paint nothing", 100, 1, 5, 3, 1, {Key::Right, Key::Left}, 0, {}},
      {"tab inside the window paints nothing", 100, 1, 5, 3, 1, {Key::Tab, Key::ShiftTab}, 0, {}},
      {"ctrl-home and ctrl-end paint nothing", 100, 1, 5, 3, 1, {Key::CtrlEnd, Key::CtrlHome}, 0, {}},
      {"right on the last column paints the window", 100, 1, 5, 80, 1, {Key::Right}, 0, {0}},
      {"home in a scrolled view paints the window", 100, 1, 5, 30, 9, {Key::Home}, 0, {0}},
      {"page down paints the window", 100, 1, 5, 3, 1, {Key::PgDn}, 0, {0}},
      {"page up paints the window", 100, 30, 5, 3, 1, {Key::PgUp}, 0, {0}},
      {"ctrl-pgdn paints the window", 100, 1, 5, 3, 1, {Key::CtrlPgDn}, 0, {0}},
  };
  for (const RepaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // the case before gives its lines back
    SetUp();
    MakeText(Numbered(c.lines));
    Place(c.top, c.row, c.col, c.leftCol);
    PaintActiveWindow();
    // Stamped after the first paint, which would otherwise wipe the stamps before any key is
    // pressed.
    StampRows();
    Press(c.keys);
    for (int r = 1; r <= 23; ++r) {
      // An empty list leaves this false for every row, so all 23 must keep their stamps.
      bool painted = (c.painted.size() == 1 && c.painted[0] == 0);
      for (int p : c.painted) painted = painted || p == r;
      if (painted) {
        EXPECT_EQ(RowStamp(r), 0) << "row " << r << " was not painted";
      } else {
        EXPECT_EQ(RowStamp(r), r + c.shift) << "row " << r << " was painted or moved wrongly";
      }
    }
  }
}

TEST_F(RepaintTest, ScrolledRowsShowTheRightLines) {
  MakeText(Numbered(100));
  Place(1, 22, 3, 1);
  PaintActiveWindow();
  Press({Key::Down});
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(ScreenText(r, 1, 8), ("line " + std::to_string(r + 1) + "   ").substr(0, 8));
  Press({Key::CtrlHome, Key::Up});
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(ScreenText(r, 1, 8), ("line " + std::to_string(r) + "   ").substr(0, 8));
}

// Each command sees the keys still queued behind it. The first two find another PgDn waiting and
// leave the screen alone, though the top line moves on; the third finds the queue empty and
// paints.
TEST_F(RepaintTest, HeldPageDownPaintsOnlyForTheLastKey) {
  MakeText(Numbered(200));
  PaintActiveWindow();
  StampRows();
  // Three PgDn typed ahead: the first two repaints give way at once.
  QueueKey(Key::PgDn);
  QueueKey(Key::PgDn);
  QueueKey(Key::PgDn);
  for (int i = 0; i < 2; ++i) {
    PerformCommand(ReadKey());
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(RowStamp(r), r) << "row " << r << " key " << i;
  }
  PerformCommand(ReadKey());
  EXPECT_EQ(Ed.Active.TopLine->number, 1 + 3 * 22);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(ScreenText(r, 1, 8), ("line " + std::to_string(66 + r) + "  ").substr(0, 8));
}
