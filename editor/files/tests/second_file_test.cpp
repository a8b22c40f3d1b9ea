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

// ---------------------------------------------------------------- F5, closing, compare

#include <filesystem>

#include "common/file_identity.h"
#include "common/ioresult.h"
#include "editor/core/screen_modes.h"
#include "editor/files/overflow.h"
#include "editor/files/tests/files_fixture.h"

namespace {

class TwoFilesTest : public FilesTest {
 protected:
  void TearDown() override {
    DeleteOverflowFiles();
    FilesTest::TearDown();
  }
  // Runs the main loop over a key script until it is used up or the user quits.
  void Run(std::initializer_list<KeyCode> keys) {
    HeadlessKeys(keys);
    while (HeadlessKeysLeft() > 0 && !Ed.QuitRequested) MainLoopStep();
  }
  // first.txt loaded from the command line, then F5 loads second.txt.
  void LoadBoth(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    WriteFile("first.txt", Joined(first));
    WriteFile("second.txt", Joined(second));
    ASSERT_TRUE(LoadFromCommandLine("first.txt"));
    HeadlessKeys({Key::F5});
    HeadlessType("second.txt");
    HeadlessKeys({Key::Enter});
    MainLoopStep();
    ASSERT_EQ(Ed.Active.FileName, "SECOND.TXT");
    ASSERT_EQ(Ed.Other.FileName, "FIRST.TXT");
  }
  std::vector<std::string> TmpFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().extension() == ".TMP" || e.path().extension() == ".tmp") out.push_back(e.path().filename());
    return out;
  }
  std::string MessageAt(size_t i) { return i < RowsAtDelay.size() ? RowsAtDelay[i].substr(0, 30) : ""; }
  // Puts the cursors of both files on memory line n (of each) at the top of
  // their windows.
  void CursorsOn(int nActive, int nOther) {
    for (FileState* f : {&Ed.Active, &Ed.Other}) {
      const int n = f == &Ed.Active ? nActive : nOther;
      LineRec* l = FirstLine(f->TopLine);
      while (l->number < n) l = l->next;
      f->TopLine = f->CurLine = l;
    }
    Ed.Other.CursorX = Ed.Other.Win.Left + 1;
    Ed.Other.CursorY = Ed.Other.Win.Top;
    GotoXY(Ed.Active.Win.Left + 1, Ed.Active.Win.Top);
  }
};

// F5 with one file parks it; Esc at the name prompt gives it back with its
// view, flags and block as they were, and no second file is loaded.
TEST_F(TwoFilesTest, EscAtTheSecondNamePromptPutsEverythingBack) {
  Settings.UseOverflow = true;
  WriteFile("first.txt", Joined(Numbered(40)));
  ASSERT_TRUE(LoadFromCommandLine("first.txt"));
  Run({Key::Down, Key::Down, Key::Right, Key::Ins, 'X'});
  Mark(1, 1, 2, 3);
  const std::string overflow = Ed.Active.OverflowName;
  ASSERT_FALSE(overflow.empty());
  const int x = WhereX(), y = WhereY();
  HeadlessKeys({Key::Esc});  // at "Enter Filename: "
  PerformCommand(Key::F5);
  EXPECT_EQ(Ed.Other.TopLine, nullptr);
  EXPECT_EQ(Ed.Active.FileName, "FIRST.TXT");
  EXPECT_TRUE(Ed.Active.Modified);
  EXPECT_FALSE(Ed.Active.InsertMode);
  EXPECT_EQ(Ed.Active.InsertStatus, "OvrW");
  EXPECT_TRUE(Ed.Active.BlockMarked);
  EXPECT_EQ(Ed.Active.OverflowName, overflow);
  EXPECT_TRUE(IsHeld(Ed.Active.Overflow));
  EXPECT_EQ(LineText(Ed.Active.CurLine), "lXne 3");
  EXPECT_EQ(WhereX(), x);
  EXPECT_EQ(WhereY(), y);
  EXPECT_EQ(ScreenText(24, 1, 9), "FIRST.TXT");
  EXPECT_FALSE(Ed.QuitRequested);
  EXPECT_EQ(TmpFiles().size(), 1u);
  // Esc now asks about the changes: nothing was lost on the way.
  const std::string screen = ScreenWhileWaiting([] { PerformCommand(Key::Esc); });
  EXPECT_NE(screen.find("Save changes (y/n):"), std::string::npos);
}

// F5 loads the second file with its own overflow file; F5 twice gives each
// file back with its cursor, view, insert mode, block and flags.
TEST_F(TwoFilesTest, F5LoadsASecondFileAndTwoSwitchesRestoreEverything) {
  Settings.UseOverflow = true;
  WriteFile("first.txt", Joined(Numbered(50)));
  WriteFile("second.txt", Joined({"s 1", "s 2", "s 3"}));
  ASSERT_TRUE(LoadFromCommandLine("first.txt"));
  Run({Key::PgDn, Key::Down, Key::Right, Key::Right, Key::Ins});
  Mark(24, 1, 25, 3);
  Ed.Active.Modified = true;
  const int x = WhereX(), y = WhereY();
  LineRec* top = Ed.Active.TopLine;
  LineRec* cur = Ed.Active.CurLine;
  HeadlessKeys({Key::F5});
  HeadlessType("second.txt");
  Run({Key::Enter});
  EXPECT_EQ(Ed.Active.FileName, "SECOND.TXT");
  EXPECT_EQ(ScreenText(1, 1, 3), "s 1");
  EXPECT_EQ(ScreenText(24, 1, 10), "SECOND.TXT");
  EXPECT_TRUE(Ed.Active.InsertMode);
  EXPECT_FALSE(Ed.Active.BlockMarked);
  EXPECT_TRUE(Ed.Other.BlockMarked);
  EXPECT_EQ(Ed.ScreenMode, Mode::Full);
  // Each text has an overflow file of its own.
  EXPECT_FALSE(Ed.Active.OverflowName.empty());
  EXPECT_NE(Ed.Active.OverflowName, Ed.Other.OverflowName);
  EXPECT_EQ(TmpFiles().size(), 2u);

  Run({Key::Down, 'q'});
  Run({Key::F5});
  EXPECT_EQ(Ed.Active.FileName, "FIRST.TXT");
  EXPECT_EQ(Ed.Active.TopLine, top);
  EXPECT_EQ(Ed.Active.CurLine, cur);
  EXPECT_EQ(WhereX(), x);
  EXPECT_EQ(WhereY(), y);
  EXPECT_FALSE(Ed.Active.InsertMode);
  EXPECT_EQ(ScreenText(25, 45, 48), "OvrW");
  EXPECT_TRUE(Ed.Active.BlockMarked);
  EXPECT_TRUE(Ed.Active.Modified);
  EXPECT_TRUE(Ed.Other.Modified);
  Run({Key::F5});
  EXPECT_EQ(LineText(Ed.Active.CurLine), "qs 2");
  EXPECT_EQ(WhereY(), 2);
}

// Closing the active file of two: its question, its overflow file gone, and
// the other file alone in Full mode.
TEST_F(TwoFilesTest, ClosingTheActiveFileOfTwoAsksAndLeavesTheOtherAlone) {
  struct Case {
    const char* name;
    KeyCode close, answer;
    bool closed;
  } cases[] = {
      {"unchanged, Esc", Key::Esc, 0, true},
      {"changed, N", Key::F4, 'n', true},
      {"changed, Y", Key::Esc, 'y', true},
      {"changed, Esc", Key::Esc, Key::Esc, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEditor();
    Settings.UseOverflow = true;
    Settings.Compression = false;
    LoadBoth({"f 1", "f 2"}, {"s 1", "s 2"});
    // The second file edited in the lower window of a split.
    HeadlessKeys({'H'});
    PerformCommand(Key::F6);
    PerformCommand(Key::F5);
    PerformCommand(Key::F5);
    const bool changed = c.answer != 0;
    if (changed) Run({Key::Home, 'Z'});
    const std::string closing = Ed.Active.OverflowName;
    HeadlessKeys({c.close});
    if (c.answer) HeadlessKeys({c.answer});
    if (c.answer == 'y') HeadlessKeys({Key::Enter});  // "Save file: SECOND.TXT"
    MainLoopStep();
    if (c.closed) {
      EXPECT_EQ(Ed.Active.FileName, "FIRST.TXT");
      EXPECT_EQ(Ed.Other.TopLine, nullptr);
      EXPECT_EQ(Ed.ScreenMode, Mode::Full);
      EXPECT_EQ(Ed.Active.Win.Bottom, 23);
      EXPECT_EQ(ScreenText(1, 1, 3), "f 1");
      EXPECT_EQ(ScreenText(13, 1, 3), "   ");  // no second window, no ruler
      EXPECT_FALSE(HostExists(closing));
      EXPECT_EQ(TmpFiles().size(), 1u);
      EXPECT_FALSE(Ed.QuitRequested);
    } else {
      EXPECT_EQ(Ed.Active.FileName, "SECOND.TXT");
      EXPECT_TRUE(Ed.Active.Modified);
      EXPECT_EQ(Ed.ScreenMode, Mode::Horizontal);
      EXPECT_TRUE(HostExists(closing));
    }
    if (c.answer == 'y') {
      std::ifstream in(dir_ / "second.txt", std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes, "s 1\r\nZs 2\r\n");  // the split put the cursor on the second line
    }
    DeleteOverflowFiles();
    FreeText(Ed.Active);
    FreeText(Ed.Other);
  }
}

TEST_F(TwoFilesTest, NamingTheFileOfTheOtherWindowSaysSo) {
  WriteFile("same.txt", Joined({"one"}));
  ASSERT_TRUE(LoadFromCommandLine("same.txt"));
  HeadlessType("SAME.TXT");
  HeadlessKeys({Key::Enter});
  const std::string screen = ScreenWhileWaiting([] { PerformCommand(Key::F5); });
  EXPECT_NE(screen.find("File also loaded in the other window!"), std::string::npos);
}

// The compare from the lines after both cursors' lines: the message, where
// each window stands afterwards, and a repeat going on behind a difference.
TEST_F(TwoFilesTest, CompareTable) {
  struct Case {
    const char* name;
    std::vector<std::string> a, b;
    int curA, curB;         // memory lines of the cursors
    const char* message;
    int topA, topB;         // lines at the windows' tops afterwards (0: unchanged)
  } cases[] = {
      {"identical", {"x", "y", "z"}, {"x", "y", "z"}, 1, 1, "Files equal!", 0, 0},
      {"line 5 differs", {"1", "2", "3", "4", "5a", "6", "7"}, {"1", "2", "3", "4", "5b", "6", "7"}, 1, 1,
       "Record not equal", 5, 5},
      {"one ends after line 3", {"1", "2", "3"}, {"1", "2", "3", "4"}, 1, 1, "EOF reached - not equal", 0, 0},
      {"the other ends after line 3", {"1", "2", "3", "4"}, {"1", "2", "3"}, 1, 1, "EOF reached - not equal", 0, 0},
      {"cursor on the last line", {"1", "2"}, {"1", "2", "3"}, 2, 1, "EOF reached", 0, 0},
      {"both cursors on the last lines", {"1", "2"}, {"9"}, 2, 1, "Files equal!", 0, 0},
      {"trailing blank", {"1", "ab"}, {"1", "ab "}, 1, 1, "Record not equal", 2, 2},
      {"case", {"1", "Ab"}, {"1", "ab"}, 1, 1, "Record not equal", 2, 2},
      {"different places", {"1", "2", "3", "x", "y"}, {"x", "q"}, 3, 0, "Record not equal", 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEditor();
    std::vector<std::string> b = c.b;
    if (c.curB == 0) b.insert(b.begin(), "x0");  // the other cursor on a line ahead of "x"
    LoadBoth(c.a, b);
    std::swap(Ed.Active, Ed.Other);  // first.txt (a) active, as the table names it
    SetStandingText(Ed.Active.FileName);
    CursorsOn(c.curA, c.curB == 0 ? 1 : c.curB);
    const LineRec* topA = Ed.Active.TopLine;
    const LineRec* topB = Ed.Other.TopLine;
    CaptureMessages();
    RowsAtDelay.clear();
    const int beeps = HeadlessBeeps();
    PerformCommand(Key::CtrlF3);
    EXPECT_EQ(MessageAt(0).substr(0, strlen(c.message)), c.message);
    EXPECT_EQ(HeadlessBeeps(), beeps + 1);
    if (c.topA == 0) {
      EXPECT_EQ(Ed.Active.TopLine, topA);
      EXPECT_EQ(Ed.Other.TopLine, topB);
    } else {
      EXPECT_EQ(Ed.Active.TopLine->number, c.topA);
      EXPECT_EQ(Ed.Active.CurLine, Ed.Active.TopLine);
      EXPECT_EQ(Ed.Other.TopLine->number, c.topB);
      EXPECT_EQ(Ed.Other.CurLine, Ed.Other.TopLine);
      EXPECT_EQ(WhereX(), 1);
      EXPECT_EQ(WhereY(), 1);
      EXPECT_EQ(Ed.Other.CursorY, Ed.Other.Win.Top);
      EXPECT_EQ(ScreenText(1, 1, static_cast<int>(LineText(Ed.Active.TopLine).size())), LineText(Ed.Active.TopLine));
    }
    EXPECT_EQ(ScreenText(24, 1, 9), "FIRST.TXT");
    SetPresenter(&HeadlessPresenter());
    FreeText(Ed.Active);
    FreeText(Ed.Other);
  }
}

TEST_F(TwoFilesTest, CompareGoesOnBehindTheLastDifferenceAndInASplit) {
  LoadBoth({"1", "2", "3", "4", "5a", "6", "7x", "8"}, {"1", "2", "3", "4", "5b", "6", "7y", "8"});
  std::swap(Ed.Active, Ed.Other);
  SetStandingText(Ed.Active.FileName);
  CursorsOn(1, 1);
  HeadlessKeys({'V'});
  PerformCommand(Key::F6);
  CursorsOn(1, 1);
  CaptureMessages();
  PerformCommand(Key::CtrlF3);
  EXPECT_EQ(Ed.Active.TopLine->number, 5);
  EXPECT_EQ(ScreenText(1, 1, 2), "5a");
  EXPECT_EQ(ScreenText(1, 41, 42), "5b");  // the other window painted too
  EXPECT_EQ(Ed.Other.CursorX, 41);
  PerformCommand(Key::CtrlF3);
  EXPECT_EQ(Ed.Active.TopLine->number, 7);
  EXPECT_EQ(ScreenText(1, 41, 42), "7y");
  PerformCommand(Key::CtrlF3);
  EXPECT_EQ(MessageAt(2).substr(0, 12), "Files equal!");
  EXPECT_EQ(Ed.Active.TopLine->number, 7);
}

TEST_F(TwoFilesTest, CompareWithOneFileSaysSo) {
  MakeText({"a", "b"});
  CaptureMessages();
  PerformCommand(Key::CtrlF3);
  EXPECT_EQ(MessageAt(0).substr(0, 28), "Secondary file not loaded!  ");
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_EQ(Ed.Active.TopLine->number, 1);
}

}  // namespace
