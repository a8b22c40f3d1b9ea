// The screen modes with two files: F6 F, H and V and the divider moves, each
// checked for the windows, the cursors, the line under each cursor and the
// cells of the divider.
#include "editor/core/screen_modes.h"

#include "config/settings.h"
#include "editor/core/paint.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/files/second_file.h"

namespace {

class ScreenModesTest : public EditorTest {
 protected:
  // "B.TXT" (lines "b 1".."b n") parked as the other file with its cursor on
  // line 1 at (1, 1); "A.TXT" ("a 1".."a n") active.
  void TwoFiles(int linesA = 60, int linesB = 60) {
    std::vector<std::string> b, a;
    for (int i = 1; i <= linesB; ++i) b.push_back("b " + std::to_string(i));
    for (int i = 1; i <= linesA; ++i) a.push_back("a " + std::to_string(i));
    MakeText(b, "B.TXT");
    Ed.Other = Ed.Active;
    Ed.Other.CursorX = 1;
    Ed.Other.CursorY = 1;
    Ed.Active = FileState{};
    MakeText(a, "A.TXT");
  }
  // The line shown on the cursor's row of the active window, read from the
  // screen.
  std::string RowAtCursor() {
    const FileState& f = Ed.Active;
    return ScreenText(WhereY(), f.Win.Left + 1, f.Win.Left + 5);
  }
  std::string OtherRowAtCursor() {
    const FileState& f = Ed.Other;
    return ScreenText(f.CursorY, f.Win.Left + 1, f.Win.Left + 5);
  }
  // Each file's CurLine is the line its cursor's row shows.
  void ExpectCursorLinesShown() {
    EXPECT_EQ(RowAtCursor().substr(0, LineText(Ed.Active.CurLine).size()), LineText(Ed.Active.CurLine).substr(0, 5));
    EXPECT_EQ(OtherRowAtCursor().substr(0, LineText(Ed.Other.CurLine).size()), LineText(Ed.Other.CurLine).substr(0, 5));
  }
  // Both cursors on line 1 at their windows' top left.
  void CursorsToTop() {
    for (FileState* f : {&Ed.Active, &Ed.Other}) {
      f->TopLine = f->CurLine = FirstLine(f->TopLine);
      SetLeftCol(*f, 1);
    }
    Ed.Other.CursorX = Ed.Other.Win.Left + 1;
    Ed.Other.CursorY = Ed.Other.Win.Top;
    GotoXY(Ed.Active.Win.Left + 1, Ed.Active.Win.Top);
    Repaint(RepaintArea::Text);
  }
  void Menu(KeyCode letter) {
    HeadlessKeys({letter});
    PerformCommand(Key::F6);
  }
};

TEST_F(ScreenModesTest, HorizontalTakesTheDividerRowFromTheCursorOrTheMiddle) {
  struct Case {
    int cursorRow, splitRow;
  } cases[] = {{2, 12}, {3, 12}, {4, 4}, {10, 10}, {19, 19}, {20, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursorRow);
    FreshEditor();
    TwoFiles();
    Place(1, c.cursorRow, 5, 1);
    Menu('h');
    EXPECT_EQ(Ed.ScreenMode, Mode::Horizontal);
    EXPECT_EQ(Ed.SplitRow, c.splitRow);
    EXPECT_EQ(Ed.Active.Win.Top, 1);
    EXPECT_EQ(Ed.Active.Win.Bottom, c.splitRow - 1);
    EXPECT_EQ(Ed.Other.Win.Top, c.splitRow + 1);
    EXPECT_EQ(Ed.Other.Win.Bottom, 23);
    // Both cursors on their windows' second rows, the active one's column kept.
    EXPECT_EQ(WhereY(), 2);
    EXPECT_EQ(WhereX(), 5);
    EXPECT_EQ(Ed.Active.CurLine->number, 2);
    EXPECT_EQ(Ed.Other.CursorY, c.splitRow + 2);
    EXPECT_EQ(Ed.Other.CurLine->number, 2);
    EXPECT_EQ(ScreenText(c.splitRow + 1, 1, 3), "b 1");
    // The ruler with up arrows (the active window is above it).
    EXPECT_EQ(CellChar(5, c.splitRow), 24);
    EXPECT_EQ(CellAttr(5, c.splitRow), Settings.ControlColor);
    EXPECT_EQ(ScreenRow(24).substr(0, 5), "A.TXT");
    ExpectCursorLinesShown();
  }
}

TEST_F(ScreenModesTest, VerticalTakesTheDividerColumnFromTheCursorOrTheMiddle) {
  struct Case {
    int cursorCol, splitCol;
  } cases[] = {{5, 40}, {8, 40}, {9, 9}, {30, 30}, {72, 72}, {73, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursorCol);
    FreshEditor();
    TwoFiles();
    Place(1, 6, c.cursorCol, 1);
    Menu('V');
    EXPECT_EQ(Ed.ScreenMode, Mode::Vertical);
    EXPECT_EQ(Ed.SplitCol, c.splitCol);
    EXPECT_EQ(Ed.Active.Win.Left, 0);
    EXPECT_EQ(Ed.Active.Win.Right, c.splitCol - 1);
    EXPECT_EQ(Ed.Active.RightCol, 1 + c.splitCol - 1);
    EXPECT_EQ(Ed.Other.Win.Left, c.splitCol);
    EXPECT_EQ(Ed.Other.RightCol, 1 + 80 - c.splitCol);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 2);
    EXPECT_EQ(Ed.Other.CursorX, c.splitCol + 1);
    EXPECT_EQ(Ed.Other.CursorY, 2);
    EXPECT_EQ(ScreenText(1, c.splitCol + 1, c.splitCol + 3), "b 1");
    // The double bar, with left arrows on every fourth row.
    EXPECT_EQ(CellChar(c.splitCol, 1), 0xBA);
    EXPECT_EQ(CellChar(c.splitCol, 4), 27);
    EXPECT_EQ(CellChar(c.splitCol, 20), 27);
    EXPECT_EQ(CellChar(c.splitCol, 23), 0xBA);
    ExpectCursorLinesShown();
  }
}

TEST_F(ScreenModesTest, WithOneFileOrTheModeInUseNothingChanges) {
  MakeText({"only"}, "ONLY.TXT");
  CaptureMessages();
  for (KeyCode k : {'F', 'H', 'V'}) {
    Menu(k);
    EXPECT_EQ(Ed.ScreenMode, Mode::Full);
  }
  ASSERT_EQ(RowsAtDelay.size(), 3u);
  EXPECT_EQ(RowsAtDelay[0].substr(0, 28), "Secondary file not loaded!  ");
  EXPECT_EQ(HeadlessBeeps(), 3);
  EXPECT_EQ(ScreenText(24, 1, 8), "ONLY.TXT");
  FreeActiveText();

  TwoFiles();
  Place(1, 10, 5, 1);
  Menu('F');  // Full already
  EXPECT_EQ(WhereY(), 10);
  Menu('H');
  const int row = WhereY();
  Menu('H');  // Horizontal already: the cursor is not moved again
  EXPECT_EQ(Ed.SplitRow, 10);
  EXPECT_EQ(WhereY(), row);
}

// The right window of width 40 showing from text column 80 becomes 80 wide:
// the view may not pass MaxLineLen, so it starts at 41 and the cursor stays
// on text column 84.
TEST_F(ScreenModesTest, FullFromTheRightWindowKeepsTheCursorOnItsTextColumn) {
  TwoFiles();
  Ed.Active.CurLine->len = 0;
  StoreLineText(Ed.Active.TopLine, std::string(120, 'x'));
  Place(1, 5, 5, 1);
  Menu('V');  // divider on column 40
  PerformCommand(Key::F5);  // the right window becomes the active one
  EXPECT_EQ(Ed.Active.FileName, "B.TXT");
  SetLeftCol(Ed.Active, 80);
  GotoXY(45, WhereY());
  EXPECT_EQ(CurrentColumn(), 84);
  Menu('F');
  EXPECT_EQ(Ed.Active.LeftCol, 41);
  EXPECT_EQ(Ed.Active.RightCol, 121);
  EXPECT_EQ(WhereX(), 44);
  EXPECT_EQ(CurrentColumn(), 84);
  EXPECT_EQ(Ed.Active.Win.Left, 0);
  EXPECT_EQ(Ed.Active.Win.Right, 80);
}

TEST_F(ScreenModesTest, FullFromTheLowerWindowKeepsTheCursorOnItsLine) {
  TwoFiles();
  Place(1, 3, 5, 1);
  Menu('H');  // divider on row 12
  PerformCommand(Key::F5);  // the lower window is active: cursor on row 14
  EXPECT_EQ(WhereY(), 14);
  PerformCommand(Key::Down);
  EXPECT_EQ(WhereY(), 15);
  const std::string line = LineText(Ed.Active.CurLine);
  Menu('F');
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(LineText(Ed.Active.CurLine), line);
  EXPECT_EQ(ScreenText(3, 1, 3), line);
  EXPECT_EQ(Ed.ScreenMode, Mode::Full);
  // The other file's kept cursor came back from the lower rows as well.
  EXPECT_EQ(Ed.Other.CursorY, 2);
}

// The divider moves one step per key and stops at its limits; after every
// step the cursor's row shows the cursor's line in both windows, so that a
// typed character goes into the line the user sees.
TEST_F(ScreenModesTest, DividerMovesStopAtTheirLimitsAndKeepTheCursorsOnTheirLines) {
  struct Case {
    const char* name;
    KeyCode mode;
    bool switchFirst;  // the second window is the active one
    KeyCode key;
    int limit;
  } cases[] = {
      {"up, upper active", 'H', false, Key::CtrlF5, 4},
      {"up, lower active", 'H', true, Key::CtrlF5, 4},
      {"down, upper active", 'H', false, Key::CtrlF6, 19},
      {"down, lower active", 'H', true, Key::CtrlF6, 19},
      {"left, left active", 'V', false, Key::CtrlF5, 8},
      {"left, right active", 'V', true, Key::CtrlF5, 8},
      {"right, left active", 'V', false, Key::CtrlF6, 72},
      {"right, right active", 'V', true, Key::CtrlF6, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEditor();
    TwoFiles();
    Place(1, 10, 20, 1);
    Menu(c.mode);
    if (c.switchFirst) PerformCommand(Key::F5);
    // Put both cursors somewhere inside their windows.
    PerformCommand(Key::Down);
    PerformCommand(Key::Down);
    for (int i = 0; i < 5; ++i) PerformCommand(Key::Right);
    for (int step = 0; step < 70; ++step) {
      PerformCommand(c.key);
      ExpectCursorLinesShown();
      if (HasFailure()) return;
    }
    const int split = c.mode == 'H' ? Ed.SplitRow : Ed.SplitCol;
    EXPECT_EQ(split, c.limit);
    // The divider stands where SplitRow or SplitCol says.
    if (c.mode == 'H')
      EXPECT_EQ(CellAttr(1, Ed.SplitRow), Settings.ControlColor);
    else
      EXPECT_EQ(CellChar(Ed.SplitCol, 2), 0xBA);
    // A character typed lands in the line shown on the cursor's row.
    const std::string before = LineText(Ed.Active.CurLine);
    const int col = CurrentColumn();
    PerformCommand('#');
    std::string expected = before;
    if (static_cast<int>(expected.size()) < col - 1) expected.resize(static_cast<size_t>(col - 1), ' ');
    expected.insert(static_cast<size_t>(col - 1), "#");
    EXPECT_EQ(LineText(Ed.Active.CurLine), expected);
    EXPECT_NE(ScreenRow(WhereY()).find('#'), std::string::npos);
  }
}

// The active window shrinking by the divider's move takes the cursor along
// when it stood on the column that became the divider.
TEST_F(ScreenModesTest, ACursorOnTheColumnThatBecomesTheDividerMovesOffIt) {
  TwoFiles();
  Place(1, 5, 30, 1);
  Menu('V');  // divider 30, the left window columns 1..29
  for (int i = 0; i < 28; ++i) PerformCommand(Key::Right);
  EXPECT_EQ(WhereX(), 29);
  PerformCommand(Key::CtrlF5);
  EXPECT_EQ(Ed.SplitCol, 29);
  EXPECT_EQ(WhereX(), 28);
  EXPECT_EQ(Ed.Active.RightCol, 29);
  EXPECT_EQ(CellChar(29, 4), 27);
  // The right window gained a column: it shows from column 30 now.
  EXPECT_EQ(ScreenText(1, 30, 32), "b 1");
}

// With the windows linked every linked move is made in the other window too,
// on the other file's own lines: a shorter file stops at its own end.
TEST_F(ScreenModesTest, LinkedMovesActInBothWindows) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    int activeLine, activeCol;  // CurLine number and text column afterwards
    int otherLine, otherCol;
  } cases[] = {
      {"down past the short file's end", {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down}, 7, 1, 5, 1},
      {"right and left", {Key::Right, Key::Right, Key::Right, Key::Left}, 1, 3, 1, 3},
      {"end and home", {Key::Down, Key::End}, 2, 4, 2, 4},
      {"end then home", {Key::End, Key::Home}, 1, 1, 1, 1},
      {"page down", {Key::PgDn}, 23, 1, 5, 1},
      {"page down and up", {Key::PgDn, Key::PgUp}, 1, 1, 1, 1},
      {"window bottom", {Key::CtrlEnd}, 22, 1, 5, 1},
      {"window bottom then top", {Key::CtrlEnd, Key::CtrlHome}, 1, 1, 1, 1},
      {"file bottom", {Key::CtrlPgDn}, 38, 1, 1, 1},
      {"file bottom then top", {Key::CtrlPgDn, Key::CtrlPgUp}, 1, 1, 1, 1},
      {"up on the first line", {Key::Up}, 1, 1, 1, 1},
      {"tab is not linked", {Key::Tab}, 1, 1 + Settings.TabSpacing, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEditor();
    TwoFiles(60, 5);
    Menu('V');
    CursorsToTop();
    PerformCommand(Key::CtrlF10);
    EXPECT_EQ(ScreenText(25, 79, 80), "Lk");
    for (KeyCode k : c.keys) PerformCommand(k);
    EXPECT_EQ(Ed.Active.CurLine->number, c.activeLine);
    EXPECT_EQ(CurrentColumn(), c.activeCol);
    EXPECT_EQ(Ed.Other.CurLine->number, c.otherLine);
    EXPECT_EQ(Ed.Other.LeftCol - 1 + Ed.Other.CursorX - Ed.Other.Win.Left, c.otherCol);
    EXPECT_EQ(Ed.Active.FileName, "A.TXT");
    ExpectCursorLinesShown();
  }
  PerformCommand(Key::CtrlF10);
  EXPECT_EQ(ScreenText(25, 79, 80), "  ");
  PerformCommand(Key::Down);
  EXPECT_EQ(Ed.Other.CurLine->number, 1);  // unlinked: the other stays
}

// A divider move that widens a window showing the end of the line length
// takes the new column off its left: the view stays within MaxLineLen and
// the cursor on its text column.
TEST_F(ScreenModesTest, ADividerMoveNeverWidensAViewPastTheLineLength) {
  TwoFiles();
  StoreLineText(Ed.Active.TopLine->next, std::string(120, 'x'));
  Place(1, 5, 30, 1);
  Menu('V');  // divider 30: the left window is 29 wide, cursor on line 2
  for (int i = 0; i < 130; ++i) PerformCommand(Key::Right);
  ASSERT_EQ(Ed.Active.RightCol, 121);
  const int col = CurrentColumn();
  PerformCommand(Key::CtrlF6);
  EXPECT_EQ(Ed.SplitCol, 31);
  EXPECT_EQ(Ed.Active.RightCol, 121);
  EXPECT_EQ(Ed.Active.LeftCol, 121 - 30);
  EXPECT_EQ(CurrentColumn(), col);
  EXPECT_EQ(ScreenText(2, 1, 30), std::string(30, 'x'));
}

}  // namespace
