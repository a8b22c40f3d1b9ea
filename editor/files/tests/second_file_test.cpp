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

// A block marked in the other file, acted on from the active one, in a
// vertical split: copy leaves the other text alone, move and delete change
// it (through the switch to it) and its window shows the change.
TEST_F(SecondFileTest, BlocksOfTheOtherFileAreCopiedMovedAndDeleted) {
  struct Case {
    KeyCode op;
    std::vector<std::string> mine, other;
    bool otherModified;
  } cases[] = {
      {'C', {"merine 1", "mine 2"}, {"other 1", "other 2", "other 3"}, false},
      {'M', {"merine 1", "mine 2"}, {"oth 1", "other 2", "other 3"}, true},
      {'D', {"mine 1", "mine 2"}, {"oth 1", "other 2", "other 3"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.op));
    FreshEditor();
    TwoFiles(1, 1);
    HeadlessKeys({'V'});
    PerformCommand(Key::F6);
    // In the other file: "er" of "other 1", columns 4..5.
    PerformCommand(Key::F5);
    GotoXY(Ed.Active.Win.Left + 4, Ed.Active.Win.Top);
    Ed.Active.CurLine = Ed.Active.TopLine;
    HeadlessKeys({'S'});
    PerformCommand(Key::F9);
    GotoXY(Ed.Active.Win.Left + 6, Ed.Active.Win.Top);
    HeadlessKeys({'E'});
    PerformCommand(Key::F9);
    ASSERT_TRUE(Ed.Active.BlockMarked);
    PerformCommand(Key::F5);
    ASSERT_TRUE(Ed.Other.BlockMarked);
    // The cursor in the active file on column 2 of its first line.
    Ed.Active.CurLine = Ed.Active.TopLine;
    GotoXY(2, 1);
    HeadlessKeys({c.op});
    PerformCommand(Key::F9);
    std::vector<std::string> mine, other;
    for (LineRec* l = FirstLine(Ed.Active.TopLine); l; l = l->next) mine.push_back(LineText(l));
    for (LineRec* l = FirstLine(Ed.Other.TopLine); l; l = l->next) other.push_back(LineText(l));
    EXPECT_EQ(mine, c.mine);
    EXPECT_EQ(other, c.other);
    EXPECT_EQ(Ed.Other.Modified, c.otherModified);
    EXPECT_EQ(Ed.Active.Modified, c.op != 'D');
    EXPECT_EQ(Ed.Active.FileName, "MINE.TXT");  // the switches came back
    EXPECT_FALSE(Ed.Other.BlockMarked);
    EXPECT_EQ(Ed.Active.BlockMarked, c.op != 'D');
    // Both windows show their texts as they are now.
    EXPECT_EQ(ScreenText(1, 1, static_cast<int>(c.mine[0].size())), c.mine[0]);
    EXPECT_EQ(ScreenText(1, Ed.SplitCol + 1, Ed.SplitCol + static_cast<int>(c.other[0].size())), c.other[0]);
    EXPECT_EQ(ScreenText(1, Ed.SplitCol + 1 + static_cast<int>(c.other[0].size()), Ed.SplitCol + 8), std::string(8 - c.other[0].size(), ' '));
    FreeText(Ed.Active);
    FreeText(Ed.Other);
  }
}

// The shift of a block that lies in the other file changes that file only,
// and its window shows the shift.
TEST_F(SecondFileTest, ABlockOfTheOtherFileShiftsThere) {
  TwoFiles(1, 1);
  HeadlessKeys({'V'});
  PerformCommand(Key::F6);
  PerformCommand(Key::F5);  // into OTHER.TXT: the block "other 1" .. "ot" of "other 2"
  Ed.Active.CurLine = Ed.Active.TopLine;
  GotoXY(Ed.Active.Win.Left + 1, Ed.Active.Win.Top);
  HeadlessKeys({'S'});
  PerformCommand(Key::F9);
  Ed.Active.CurLine = Ed.Active.TopLine->next;
  GotoXY(Ed.Active.Win.Left + 3, Ed.Active.Win.Top + 1);
  HeadlessKeys({'E'});
  PerformCommand(Key::F9);
  PerformCommand(Key::F5);
  ASSERT_TRUE(Ed.Other.BlockMarked);
  HeadlessKeys({Key::Right, Key::Right, Key::Left, Key::CtrlL});
  PerformCommand(Key::F9);
  EXPECT_EQ(LineText(Ed.Other.TopLine), " other 1");
  EXPECT_EQ(LineText(Ed.Other.TopLine->next), " other 2");
  EXPECT_EQ(LineText(Ed.Other.TopLine->next->next), "other 3");
  EXPECT_TRUE(Ed.Other.Modified);
  EXPECT_FALSE(Ed.Active.Modified);
  EXPECT_EQ(LineText(Ed.Active.TopLine), "mine 1");
  EXPECT_EQ(ScreenText(1, Ed.SplitCol + 1, Ed.SplitCol + 8), " other 1");
  EXPECT_EQ(CellAttr(Ed.SplitCol + 2, 1), Settings.BlockColor);
  EXPECT_EQ(ScreenText(24, 1, 8), "MINE.TXT");
}

// A start marked in one file and an end in the other mark no block.
TEST_F(SecondFileTest, ABlockAcrossBothFilesIsNotMarked) {
  TwoFiles(1, 1);
  HeadlessKeys({'S'});
  PerformCommand(Key::F9);
  PerformCommand(Key::F5);
  GotoXY(5, 2);
  HeadlessKeys({'E'});
  PerformCommand(Key::F9);
  EXPECT_FALSE(Ed.Active.BlockMarked);
  EXPECT_FALSE(Ed.Other.BlockMarked);
  for (KeyCode k : {'C', 'M', 'D'}) {
    HeadlessKeys({k});
    PerformCommand(Key::F9);
  }
  EXPECT_EQ(LineText(Ed.Active.TopLine), "other 1");
  EXPECT_EQ(LineText(Ed.Other.TopLine), "mine 1");
  EXPECT_FALSE(Ed.Active.Modified);
  EXPECT_FALSE(Ed.Other.Modified);
}

}  // namespace

// ---------------------------------------------------------------- F5, closing, compare

#include <filesystem>

#include "common/file_identity.h"
#include "common/ioresult.h"
#include "editor/core/screen_modes.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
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
  UpdateOverflow(OverflowRewrite::Always);  // its overflow file, made as the text's first need makes it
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
  EXPECT_EQ(ScreenText(25, 45, 48), "OvrW");  // what the user sees too, and the cursor's shape
  EXPECT_FALSE(ScreenLayer.EditInsert);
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
  // Texts that fit in memory have no overflow file until they need one.
  EXPECT_EQ(Ed.Active.OverflowName, "");
  EXPECT_EQ(Ed.Other.OverflowName, "");
  EXPECT_TRUE(TmpFiles().empty());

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
    // The second text's overflow file, made as its first need makes it.
    UpdateOverflow(OverflowRewrite::Always);
    if (changed) Run({Key::Home, 'Z'});
    const std::string closing = Ed.Active.OverflowName;
    ASSERT_TRUE(HostExists(closing));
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
      EXPECT_TRUE(TmpFiles().empty());  // the first text fits: it has none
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

// Both windows on one file: the load says so, and the save of the second
// copy after the first asks before it replaces what the first saved.
TEST_F(TwoFilesTest, TheSameFileInBothWindowsSaysSoAndItsSavesDoNotOverwriteSilently) {
  WriteFile("same.txt", Joined({"one"}));
  ASSERT_TRUE(LoadFromCommandLine("same.txt"));
  HeadlessKeys({Key::F5});
  HeadlessType("SAME.TXT");
  HeadlessKeys({Key::Enter});
  const std::string screen = ScreenWhileWaiting([] { MainLoopStep(); });
  EXPECT_NE(screen.find("File also loaded in the other window!"), std::string::npos);
  InitScreenStack();
  // F2 in the other window naming it says so as well.
  Ed.Active.Modified = false;
  HeadlessKeys({Key::F2});
  HeadlessType("same.txt");
  HeadlessKeys({Key::Enter});
  const std::string again = ScreenWhileWaiting([] { MainLoopStep(); });
  EXPECT_NE(again.find("File also loaded in the other window!"), std::string::npos);

  FreeText(Ed.Active);
  FreeText(Ed.Other);
  DeleteOverflowFiles();
  FreshEditor();
  ASSERT_TRUE(LoadFromCommandLine("same.txt"));
  HeadlessKeys({Key::F5});
  HeadlessType("same.txt");
  Run({Key::Enter, Key::Esc});  // the alert
  ASSERT_EQ(Ed.Other.FileName, "SAME.TXT");
  Run({'A', Key::F3, Key::Enter});
  std::ifstream first(dir_ / "same.txt", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>()), "Aone\r\n");
  Run({Key::F5, 'B'});
  const std::string question = ScreenWhileWaiting([] {
    HeadlessKeys({Key::F3, Key::Enter});
    MainLoopStep();
  });
  EXPECT_NE(question.find("File changed on disk - overwrite (y/n):"), std::string::npos);
  std::ifstream second(dir_ / "same.txt", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(second)), std::istreambuf_iterator<char>()), "Aone\r\n");
}

// F5 with memory full: the first text gives room from its overflow file; with
// overflow files off, the memory alert, and the first file stays alone.
TEST_F(TwoFilesTest, F5WithMemoryFull) {
  UseOverflowStore();
  WriteFile("big.txt", Joined(Numbered(2000)));
  WriteFile("small.txt", Joined({"s 1", "s 2"}));
  LeaveRoomFor(300);
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  const int32_t inMemory = Ed.Active.LastLine->number;
  HeadlessKeys({Key::F5});
  HeadlessType("small.txt");
  Run({Key::Enter});
  EXPECT_EQ(Ed.Active.FileName, "SMALL.TXT");
  EXPECT_LT(Ed.Other.LastLine->number, inMemory);  // lines went back to the overflow file
  EXPECT_EQ(Ed.Other.LinesBefore + Ed.Other.LastLine->number + 1, Ed.Other.NextFileLine);
  FreeText(Ed.Active);
  FreeText(Ed.Other);
  DeleteOverflowFiles();
  ReleaseFiller();

  FreshEditor();
  Settings.UseOverflow = false;
  WriteFile("few.txt", Joined({"f 1", "f 2"}));
  ASSERT_TRUE(LoadFromCommandLine("few.txt"));
  LeaveFree(static_cast<uint32_t>(Ed.LineRecSize / 2));
  const std::string screen = ScreenWhileWaiting([] { PerformCommand(Key::F5); });
  EXPECT_NE(screen.find("Memory full -- editing partial file!"), std::string::npos);
  EXPECT_EQ(Ed.Other.TopLine, nullptr);
  EXPECT_EQ(Ed.Active.FileName, "FEW.TXT");
  EXPECT_EQ(LineText(Ed.Active.TopLine), "f 1");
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

namespace {

// Two texts larger than memory at once, each on its own overflow file.
class TwoBigFilesTest : public TwoFilesTest {
 protected:
  void SetUp() override {
    TwoFilesTest::SetUp();
    UseOverflowStore();
    Settings.FileLineNumbers = false;
    Settings.Compression = false;
  }
  static std::vector<std::string> Lines(int n, const std::string& last = "") {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("line " + std::to_string(i) + std::string(i % 29, '.'));
    if (!last.empty()) v.back() = last;
    return v;
  }
  // first.txt and second.txt loaded with room for `room` lines in all, the
  // first made active again, both cursors on the first lines.
  void LoadBig(const std::vector<std::string>& a, const std::vector<std::string>& b, int room, bool lfB = false) {
    WriteFile("first.txt", Joined(a));
    std::string bytesB = Joined(b);
    if (lfB) {
      std::string lf;
      for (char ch : bytesB)
        if (ch != '\r') lf += ch;
      bytesB = lf;
    }
    WriteFile("second.txt", bytesB);
    LeaveRoomFor(room);
    ASSERT_TRUE(LoadFromCommandLine("first.txt"));
    HeadlessKeys({Key::F5});
    HeadlessType("second.txt");
    HeadlessKeys({Key::Enter});
    MainLoopStep();
    ASSERT_EQ(Ed.Active.FileName, "SECOND.TXT");
    PerformCommand(Key::F5);
    ASSERT_EQ(Ed.Active.FileName, "FIRST.TXT");
    for (const FileState* f : {&Ed.Active, &Ed.Other}) {
      ASSERT_GT(f->NextFileLine, 0) << f->FileName << " is not larger than memory";
      ASSERT_EQ(f->LinesBefore, 0);
    }
    CaptureMessages();
  }
  int32_t TextNumber(const FileState& f, const LineRec* l) { return f.LinesBefore + l->number; }
};

// A compare that reached only the lines in memory would call these texts
// equal, or stop at the end of memory; the whole texts are compared.
TEST_F(TwoBigFilesTest, TheCompareGoesThroughBothOverflowFiles) {
  struct Case {
    const char* name;
    int linesA, linesB;
    const char* lastB;
    const char* message;
    int differs;  // line shown at both tops, 0 when nothing moves
    bool lfB = false;  // the second file's lines end in LF alone
  } cases[] = {
      {"only the last line differs", 900, 900, "the very last line", "Record not equal", 900},
      {"equal", 900, 900, "", "Files equal!", 0},
      {"one is longer", 900, 950, "", "EOF reached - not equal", 0},
      {"equal but for the line ends", 900, 900, "", "Files equal!", 0, true},
      {"the last line differs, other line ends", 900, 900, "the very last line", "Record not equal", 900, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEditor();
    UseOverflowStore();
    Settings.Compression = false;
    std::vector<std::string> a = Lines(c.linesA), b = Lines(c.linesB, c.lastB);
    LoadBig(a, b, 400, c.lfB);
    LineRec* topA = Ed.Active.TopLine;
    LineRec* topB = Ed.Other.TopLine;
    RowsAtDelay.clear();
    PerformCommand(Key::CtrlF3);
    ASSERT_FALSE(RowsAtDelay.empty());
    EXPECT_EQ(RowsAtDelay.back().substr(0, strlen(c.message)), c.message);
    if (c.differs) {
      EXPECT_EQ(TextNumber(Ed.Active, Ed.Active.TopLine), c.differs);
      EXPECT_EQ(TextNumber(Ed.Other, Ed.Other.TopLine), c.differs);
      EXPECT_EQ(LineText(Ed.Active.TopLine), a.back());
      EXPECT_EQ(LineText(Ed.Other.TopLine), c.lastB);
      EXPECT_EQ(Ed.Active.CurLine, Ed.Active.TopLine);
      EXPECT_EQ(ScreenText(1, 1, static_cast<int>(a.back().size())), a.back());
      // Each text's memory still numbers its own lines from its own file.
      for (const FileState* f : {&Ed.Active, &Ed.Other}) {
        const std::vector<std::string>& text = f == &Ed.Active ? a : b;
        for (LineRec* l = FirstLine(f->TopLine); l; l = l->next)
          ASSERT_EQ(LineText(l), text[static_cast<size_t>(TextNumber(*f, l) - 1)].substr(0, 80));
      }
    } else {
      EXPECT_EQ(Ed.Active.TopLine, topA);
      EXPECT_EQ(Ed.Other.TopLine, topB);
      EXPECT_EQ(Ed.Active.LinesBefore, 0);
      EXPECT_EQ(Ed.Other.LinesBefore, 0);
    }
    EXPECT_EQ(ScreenText(24, 1, 9), "FIRST.TXT");
    SetPresenter(&HeadlessPresenter());
    DeleteOverflowFiles();
    FreeText(Ed.Active);
    FreeText(Ed.Other);
    ReleaseFiller();
  }
}

// Lines added in memory and not yet in the overflow file shift the numbers of
// the lines after memory: the pair that differs there is still the one shown.
TEST_F(TwoBigFilesTest, LinesAddedInMemoryKeepTheNumbersOfTheLinesBeyondIt) {
  std::vector<std::string> a = Lines(900), b = Lines(900);
  b[799] = "this line differs";
  LoadBig(a, b, 400);
  for (int i = 0; i < 2; ++i) {
    Run({Key::End, Key::Enter, 'X', Key::CtrlPgUp});
    ASSERT_TRUE(Ed.Active.Modified);
    PerformCommand(Key::F5);
  }
  ASSERT_EQ(LineText(Ed.Active.TopLine->next), "X");
  RowsAtDelay.clear();
  PerformCommand(Key::CtrlF3);
  EXPECT_EQ(RowsAtDelay.back().substr(0, 16), "Record not equal");
  EXPECT_EQ(LineText(Ed.Active.TopLine), a[799]);
  EXPECT_EQ(LineText(Ed.Other.TopLine), "this line differs");
  // The added lines went to the overflow files on the way.
  EXPECT_EQ(Ed.Active.LinesBefore + Ed.Active.TopLine->number, 801);
  EXPECT_EQ(Ed.Other.LinesBefore + Ed.Other.TopLine->number, 801);
}

// A cursor on the last line of its whole text: "EOF reached" at once, and the
// compare leaves nothing open behind it.
TEST_F(TwoBigFilesTest, EofReachedAtTheEndOfOneWholeText) {
  const std::vector<std::string> a = Lines(900), b = Lines(900);
  LoadBig(a, b, 400);
  auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  const auto before = openFiles();
  LineRec* last = PageToTextLine(900);
  ASSERT_NE(last, nullptr);
  Ed.Active.TopLine = Ed.Active.CurLine = last;
  // The other cursor on the last line in memory: what follows it is in the
  // overflow file.
  Ed.Other.CurLine = Ed.Other.LastLine;
  for (int i = 0; i < 2; ++i) {
    RowsAtDelay.clear();
    PerformCommand(Key::CtrlF3);
    EXPECT_EQ(RowsAtDelay.back().substr(0, 12), "EOF reached ");
    EXPECT_EQ(RowsAtDelay.back().find("not equal"), std::string::npos);
    EXPECT_EQ(Ed.Active.TopLine, last);
    EXPECT_EQ(Ed.Other.LinesBefore, 0);
    EXPECT_EQ(openFiles(), before);
  }
}

// Room made in the other file drops its lines, through its own store; the
// active file and the screen stay as they were.
TEST_F(TwoBigFilesTest, MakeRoomInTheOtherFileLeavesTheActiveOne) {
  const std::vector<std::string> a = Lines(900), b = Lines(900);
  LoadBig(a, b, 400);
  Repaint(RepaintArea::Both);
  std::vector<std::string> rows;
  for (int r = 1; r <= 25; ++r) rows.push_back(ScreenRow(r));
  const int32_t otherLast = Ed.Other.LastLine->number, activeLast = Ed.Active.LastLine->number;
  const uint32_t freeBefore = HeapFreeBytes();
  MakeRoom(50, WhichFile::Other);
  EXPECT_EQ(Ed.Other.LastLine->number, otherLast - 50);
  EXPECT_EQ(Ed.Other.NextFileLine, otherLast - 50 + 1);
  EXPECT_EQ(Ed.Active.LastLine->number, activeLast);
  EXPECT_EQ(Ed.Active.FileName, "FIRST.TXT");
  EXPECT_GE(HeapFreeBytes(), freeBefore + 50u * static_cast<uint32_t>(Ed.LineRecSize));
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(ScreenRow(r), rows[static_cast<size_t>(r - 1)]) << "row " << r;
  EXPECT_EQ(ScreenText(24, 1, 9), "FIRST.TXT");
}

// The pair that differs lies beyond memory while a block is marked: the
// block question comes first; N keeps everything where it was and says where
// the difference is, Y gives up the block and shows the pair.
TEST_F(TwoBigFilesTest, APairBeyondMemoryAsksBeforeAMarkedBlockLeaves) {
  const std::vector<std::string> a = Lines(900), b = Lines(900, "the very last line");
  LoadBig(a, b, 400);
  Mark(2, 1, 3, 2);
  LineRec* top = Ed.Active.TopLine;
  const int x = WhereX(), y = WhereY();
  HeadlessKeys({'n'});
  RowsAtDelay.clear();
  PerformCommand(Key::CtrlF3);
  EXPECT_EQ(RowsAtDelay.back().substr(0, 30), "Record not equal at line 900! ");
  EXPECT_EQ(Ed.Active.TopLine, top);
  EXPECT_EQ(Ed.Active.LinesBefore, 0);
  EXPECT_TRUE(Ed.Active.BlockMarked);
  EXPECT_EQ(WhereX(), x);
  EXPECT_EQ(WhereY(), y);
  EXPECT_EQ(Ed.Other.LinesBefore, 0);

  HeadlessKeys({'y'});
  PerformCommand(Key::CtrlF3);
  EXPECT_EQ(RowsAtDelay.back().substr(0, 17), "Record not equal ");
  EXPECT_FALSE(Ed.Active.BlockMarked);
  EXPECT_EQ(LineText(Ed.Active.TopLine), a.back());
  EXPECT_EQ(LineText(Ed.Other.TopLine), "the very last line");
}

// Lines changed in memory and not yet in the overflow file are compared as
// they stand in memory; the pages of one text leave the other as it was.
TEST_F(TwoBigFilesTest, EditsInMemoryCountAndPagingOneLeavesTheOther) {
  const std::vector<std::string> a = Lines(900), b = Lines(900);
  LoadBig(a, b, 400);
  Run({Key::Down, Key::Down, 'Q'});
  ASSERT_TRUE(Ed.Active.Modified);
  Run({Key::Home, Key::Up, Key::Up});  // the cursor back on line 1
  RowsAtDelay.clear();
  PerformCommand(Key::CtrlF3);
  EXPECT_EQ(RowsAtDelay.back().substr(0, 16), "Record not equal");
  EXPECT_EQ(LineText(Ed.Active.TopLine), "Q" + a[2]);
  EXPECT_EQ(Ed.Other.TopLine->number, 3);

  // To the end of the first text with the cursor: it pages, the second
  // text's memory and overflow file stay untouched.
  const std::string otherOverflow = Ed.Other.OverflowName;
  LineRec* otherTop = Ed.Other.TopLine;
  const int32_t otherNext = Ed.Other.NextFileLine;
  for (int i = 0; i < 1000; ++i) PerformCommand(Key::Down);
  EXPECT_EQ(Ed.Active.NextFileLine, 0);
  EXPECT_GT(Ed.Active.LinesBefore, 0);
  EXPECT_EQ(Ed.Other.TopLine, otherTop);
  EXPECT_EQ(Ed.Other.NextFileLine, otherNext);
  EXPECT_EQ(Ed.Other.OverflowName, otherOverflow);
  EXPECT_TRUE(HostExists(otherOverflow));
  EXPECT_TRUE(HostExists(Ed.Active.OverflowName));
  EXPECT_NE(Ed.Active.OverflowName, otherOverflow);
}

// The state two texts larger than memory reach when one of them takes nearly
// all of memory (its own pages after the other was left small, a block
// brought over): the active text holds its first two lines, the other one
// every line that fits, with a block marked in its window.
class StarvedTextTest : public TwoBigFilesTest {
 protected:
  void Starve(int blockEnd) {
    LoadBig(a, b, 400);
    KeepTwoLinesInMemory(Ed.Active);
    PerformCommand(Key::F5);
    PageForward();  // with the cursor on the top row: memory fills
    Mark(3, 1, blockEnd ? blockEnd : Ed.Active.LastLine->number, 2);
    PerformCommand(Key::F5);
    ASSERT_EQ(Ed.Active.FileName, "FIRST.TXT");
    ASSERT_LE(static_cast<int32_t>(HeapFreeBytes() / static_cast<uint32_t>(Ed.LineRecSize)), Settings.WorkSpace + 1)
        << "the second text holds all memory";
    otherTop = LineText(Ed.Other.TopLine);
    otherCur = LineText(Ed.Other.CurLine);
    blockFirst = LineText(Ed.BlockStart);
    blockLast = LineText(Ed.BlockEnd);
  }
  // Down from the first line to the last, one text line a key, and PgUp back
  // to the first; false (after a failure) when a key stops moving.
  bool ReadsBothEnds() {
    FileState& f = Ed.Active;
    for (int32_t at = f.LinesBefore + f.CurLine->number; at < 900; ++at) {
      PerformCommand(Key::Down);
      if (f.LinesBefore + f.CurLine->number != at + 1) {
        ADD_FAILURE() << "Down went from text line " << at << " to " << f.LinesBefore + f.CurLine->number;
        return false;
      }
      if (LineText(f.CurLine) != a[static_cast<size_t>(at)]) {
        ADD_FAILURE() << "text line " << at + 1 << " reads \"" << LineText(f.CurLine) << "\"";
        return false;
      }
    }
    EXPECT_EQ(f.NextFileLine, 0);
    for (int guard = 0; f.LinesBefore > 0 || f.TopLine->prev; ++guard) {
      if (guard > 200) {
        ADD_FAILURE() << "PgUp does not reach the first line";
        return false;
      }
      PerformCommand(Key::PgUp);
    }
    EXPECT_EQ(LineText(f.TopLine), a[0]);
    return true;
  }
  void ExpectTheOtherWindowKept() {
    EXPECT_EQ(LineText(Ed.Other.TopLine), otherTop);
    EXPECT_EQ(LineText(Ed.Other.CurLine), otherCur);
  }
  const std::vector<std::string> a = Lines(900), b = Lines(900);
  std::string otherTop, otherCur, blockFirst, blockLast;
};

// The starved text pages to both of its ends: each page takes lines from the
// other text (from the end of its memory here, its window being at the top),
// which keeps its window, its cursor and its block without a question.
TEST_F(StarvedTextTest, PagesToBothEndsWithLinesOfTheOtherText) {
  Starve(5);
  ASSERT_TRUE(ReadsBothEnds());
  ExpectTheOtherWindowKept();
  EXPECT_TRUE(Ed.Other.BlockMarked);
  EXPECT_EQ(LineText(Ed.BlockStart), blockFirst);
  EXPECT_EQ(LineText(Ed.BlockEnd), blockLast);
  EXPECT_EQ(Ed.Other.LinesBefore, 0);
  EXPECT_GT(Ed.Other.NextFileLine, 0);
  // Memory is shared: the read text ends with a fair part of it.
  EXPECT_GT(Ed.Active.LastLine->number, 100);
  EXPECT_EQ(ScreenText(24, 1, 9), "FIRST.TXT");
}

// The other text's block fills its memory: the page asks before the block
// goes. N keeps the block (the page stays small); Y gives it up, and the
// text pages to both ends.
TEST_F(StarvedTextTest, TheOtherTextsBlockGoesOnlyAfterTheQuestion) {
  Starve(0);
  const int32_t otherLast = Ed.Other.LastLine->number;
  HeadlessKeys({'n'});
  PerformCommand(Key::Down);
  EXPECT_EQ(HeadlessKeysLeft(), 0) << "the question came";
  EXPECT_TRUE(Ed.Other.BlockMarked);
  EXPECT_EQ(Ed.Other.LastLine->number, otherLast);
  EXPECT_EQ(LineText(Ed.BlockEnd), blockLast);

  HeadlessKeys({'y'});
  PerformCommand(Key::Down);
  EXPECT_EQ(HeadlessKeysLeft(), 0);
  EXPECT_FALSE(Ed.Other.BlockMarked);
  PerformCommand(Key::CtrlPgUp);
  ASSERT_TRUE(ReadsBothEnds());
  ExpectTheOtherWindowKept();
}

}  // namespace
