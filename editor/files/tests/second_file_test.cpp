#include "editor/files/second_file.h"

#include "config/settings.h"
#include "editor/core/paint.h"
#include "editor/core/tests/editor_fixture.h"

namespace {

class SecondFileTest : public EditorTest {
 protected:
  // Two loaded files: "OTHER.TXT" parked as the other file with its cursor
  // kept at (otherX, otherY), and "MINE.TXT" active.
  void TwoFiles(int otherX = 3, int otherY = 2) {
    MakeText({"other 1", "other 2", "other 3"}, "OTHER.TXT");
    Ed.Other = Ed.Active;
    Ed.Other.CursorX = otherX;
    Ed.Other.CursorY = otherY;
    Ed.Other.CurLine = Ed.Other.TopLine->next;
    const WindowGeom win = Ed.Active.Win;
    Ed.Active = FileState{};
    Ed.Active.Win = win;
    MakeText({"mine 1", "mine 2"}, "MINE.TXT");
  }
};

TEST_F(SecondFileTest, WithoutASecondFileNothingChangesButTheMessage) {
  MakeText({"only"}, "ONLY.TXT");
  GotoXY(4, 1);
  CaptureMessages();
  SwitchWindows();
  ASSERT_EQ(RowsAtDelay.size(), 1u);
  EXPECT_EQ(RowsAtDelay[0].substr(0, 28), "Secondary file not loaded!  ");
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_EQ(Ed.Active.FileName, "ONLY.TXT");
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(ScreenText(24, 1, 8), "ONLY.TXT");
}

// In Full mode the other file takes the screen with its own view, cursor,
// insert mode and block; switching back gives the first file back as it was.
TEST_F(SecondFileTest, TwoSwitchesGiveBackEachFileAsItWas) {
  TwoFiles(5, 2);
  Ed.Other.InsertMode = false;
  Ed.Other.InsertStatus = "OvrW";
  Ed.Other.BlockMarked = true;
  Ed.Other.Modified = true;
  Ed.Active.LeftCol = 2;
  Ed.Active.RightCol = 82;
  GotoXY(7, 1);
  LineRec* mine = Ed.Active.TopLine;

  SwitchWindows();
  EXPECT_EQ(Ed.Active.FileName, "OTHER.TXT");
  EXPECT_EQ(Ed.Other.FileName, "MINE.TXT");
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(Ed.Active.CurLine->number, 2);
  EXPECT_TRUE(Ed.Active.BlockMarked);
  EXPECT_FALSE(Ed.Other.BlockMarked);
  EXPECT_EQ(ScreenText(1, 1, 7), "other 1");  // the window shows the other text
  EXPECT_EQ(ScreenText(24, 1, 9), "OTHER.TXT");
  FASTDISPLAY(1, 24, 7, "a message");
  ShowStandingText();  // what a message gives way to is the new active name
  EXPECT_EQ(ScreenText(24, 1, 9), "OTHER.TXT");
  EXPECT_EQ(ScreenText(25, 45, 48), "OvrW");
  EXPECT_EQ(ScreenText(25, 61, 64), "2   ");  // its cursor's line
  EXPECT_GT(Cursor.startLine, 0);
  const int overwriteStart = Cursor.startLine;

  SwitchWindows();
  EXPECT_EQ(Ed.Active.FileName, "MINE.TXT");
  EXPECT_EQ(Ed.Active.TopLine, mine);
  EXPECT_EQ(Ed.Active.LeftCol, 2);
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_TRUE(Ed.Active.InsertMode);
  EXPECT_FALSE(Ed.Active.BlockMarked);
  EXPECT_TRUE(Ed.Other.Modified);
  EXPECT_EQ(Ed.Other.CursorX, 5);
  EXPECT_EQ(ScreenText(1, 1, 5), "ine 1");  // from LeftCol 2
  EXPECT_EQ(ScreenText(25, 45, 48), "Isrt");
  EXPECT_GT(Cursor.startLine, overwriteStart);  // the insert cursor is the thinner one
}

// Side by side, the windows keep their files: the active window moves to
// the other side, and nothing is painted (both already show their files).
TEST_F(SecondFileTest, InVerticalModeTheActiveWindowChangesSides) {
  TwoFiles(45, 3);
  Ed.ScreenMode = Mode::Vertical;
  Ed.SplitCol = 40;
  Ed.Active.Win = WindowGeom{1, 23, 0, 39};
  Ed.Other.Win = WindowGeom{1, 23, 40, 80};
  GotoXY(2, 1);
  FASTDISPLAY(1, 5, 7, "kept");

  SwitchWindows();
  EXPECT_EQ(Ed.Active.FileName, "OTHER.TXT");
  EXPECT_EQ(Ed.Active.Win.Left, 40);
  EXPECT_EQ(Ed.Active.Win.Right, 80);
  EXPECT_EQ(Ed.Other.Win.Right, 39);
  EXPECT_EQ(WhereX(), 45);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(ScreenText(5, 1, 4), "kept");
  // The divider's arrows point at the active window, now on the right.
  EXPECT_EQ(CellChar(40, 4), 26);
  EXPECT_EQ(CellChar(40, 1), 0xBA);
}

// Closing the active file of two (Esc): the other one takes the whole
// editing area in Full mode, its cursor on the same text as before.
TEST_F(SecondFileTest, ClosingTheActiveFileLeavesTheOtherInFullMode) {
  const struct {
    const char* name;
    int activeLeft, activeRight, otherLeft, otherRight;
    int otherX, otherY;  // the other file's kept cursor
    int x, y;            // where it stands afterwards
  } cases[] = {
      {"the other file on the left", 40, 80, 0, 39, 3, 2, 3, 2},
      {"the other file on the right", 0, 39, 40, 80, 45, 3, 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreeText(Ed.Active);
    FreeText(Ed.Other);
    Ed.Active.Win = WindowGeom{};
    TwoFiles(c.otherX, c.otherY);
    Ed.ScreenMode = Mode::Vertical;
    Ed.SplitCol = 40;
    Ed.Active.Win = WindowGeom{1, 23, c.activeLeft, c.activeRight};
    Ed.Other.Win = WindowGeom{1, 23, c.otherLeft, c.otherRight};
    GotoXY(c.activeLeft + 2, 1);

    Press({Key::Esc});
    EXPECT_FALSE(Ed.QuitRequested);
    EXPECT_EQ(Ed.Other.TopLine, nullptr);  // no second file remains
    EXPECT_EQ(Ed.Active.FileName, "OTHER.TXT");
    EXPECT_EQ(Ed.ScreenMode, Mode::Full);
    EXPECT_EQ(Ed.Active.Win.Left, EditLeft);
    EXPECT_EQ(Ed.Active.Win.Right, EditRight);
    EXPECT_EQ(Ed.Active.RightCol, Ed.Active.LeftCol + 80);
    EXPECT_EQ(WhereX(), c.x);
    EXPECT_EQ(WhereY(), c.y);
    EXPECT_EQ(ScreenText(1, 1, 8), "other 1 ");
    EXPECT_EQ(ScreenText(24, 1, 9), "OTHER.TXT");
  }
}

}  // namespace
