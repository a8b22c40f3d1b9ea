// Find, replace and go-to over a text larger than memory: the lines held in
// the overflow file are searched too, and the line that holds a match comes
// into memory; "Text Not Found!" means not in the whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dosfile.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/files/tests/files_fixture.h"

namespace {

class FindWholeTextTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    UseOverflowStore();
  }
  void TearDown() override {
    ReleaseFiller();
    DeleteOverflowFiles();
    FilesTest::TearDown();
  }
  // "line 1" .. "line n", with some lines given other texts; room in memory
  // for 200 lines, so that most of the text stays in the overflow file.
  void Load(int n, const std::vector<std::pair<int, std::string>>& special = {}) {
    std::vector<std::string> lines = Numbered(n);
    for (const auto& [k, text] : special) lines[static_cast<size_t>(k - 1)] = text;
    WriteFile("big.txt", Joined(lines));
    ASSERT_NO_FATAL_FAILURE(LeaveRoomFor(200));
    ASSERT_TRUE(LoadFromCommandLine("big.txt"));
    ASSERT_LT(Ed.Active.LastLine->number, n);
  }
  // Keys through the main loop: the menu key, its option key, then each
  // answer typed and ended by Enter.
  void Keys(KeyCode menu, KeyCode option, const std::vector<std::string>& answers) {
    CaptureMessages();
    RowsAtDelay.clear();
    HeadlessKeys({menu, option});
    for (const std::string& a : answers) {
      HeadlessType(a);
      HeadlessKeys({Key::Enter});
    }
    while (HeadlessKeysLeft() > 0) MainLoopStep();
  }
  void Find(const std::string& text, const std::string& options) { Keys(Key::F7, 'F', {text, options}); }
  // Puts the cursor at the start of text line n (paging it in).
  void GoTo(int32_t n) {
    LineRec* l = PageToTextLine(n);
    ASSERT_NE(l, nullptr);
    PlaceCursor(Ed.Active, l, 1);
  }
  int32_t TextLine() const { return Ed.Active.LinesBefore + Ed.Active.CurLine->number; }
  // The line of the last "Search stopped at line n!", 0 when none was said.
  int32_t StoppedAt() const {
    const std::string said = "Search stopped at line ";
    int32_t n = 0;
    for (const std::string& r : RowsAtDelay)
      if (r.rfind(said, 0) == 0) n = std::stoi(r.substr(said.size()));
    return n;
  }
  bool Said(const std::string& text) const {
    for (const std::string& r : RowsAtDelay)
      if (r.rfind(text, 0) == 0) return true;
    return false;
  }
};

const std::vector<std::pair<int, std::string>> Specials = {
    {1, "first WORD"}, {450, "x\ty mid"}, {700, "word near the end"}, {900, "last word"}};

TEST_F(FindWholeTextTest, ForwardSearchesGoOnIntoTheOverflowFile) {
  const struct {
    const char* what;
    int32_t from;
    std::string text, options;
    int32_t line;  // the text line of the match
    int col;       // the cursor's text column: the match's last character
  } cases[] = {
      {"the very last line", 1, "last word", "", 900, 9},
      {"any case without C", 1, "LINE 899", "", 899, 8},
      {"a tab and the wildcard in a line held only in the file", 1, "x      ?y", "", 450, 9},
      {"the nearest match after the cursor", 300, "word", "", 700, 4},
      {"G from the end: the first line of the whole text", 880, "word", "G", 1, 10},
      {"with C the case counts", 1, "Word", "CG", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreeActiveText();
    DeleteOverflowFiles();
    ReleaseFiller();
    ASSERT_NO_FATAL_FAILURE(Load(900, Specials));
    ASSERT_NO_FATAL_FAILURE(GoTo(c.from));
    const int32_t linesBefore = Ed.Active.LinesBefore;
    Find(c.text, c.options);
    if (c.line == 0) {
      EXPECT_TRUE(Said("Text Not Found!"));
      EXPECT_EQ(Ed.Active.LinesBefore, linesBefore) << "memory stays on its page";
      EXPECT_EQ(TextLine(), c.from) << "the cursor is back";
      continue;
    }
    EXPECT_EQ(TextLine(), c.line);
    EXPECT_EQ(CurrentColumn(), c.col);
    EXPECT_FALSE(Said("Text Not Found!"));
    // The window shows the match's line on its second row (first for the text's first line).
    EXPECT_EQ(WhereY(), c.line == 1 ? Ed.Active.Win.Top : Ed.Active.Win.Top + 1);
  }
}

TEST_F(FindWholeTextTest, BackwardSearchPagesBackToTheTextsFirstLine) {
  ASSERT_NO_FATAL_FAILURE(Load(900, Specials));
  ASSERT_NO_FATAL_FAILURE(GoTo(2));
  Find("word", "");
  ASSERT_EQ(TextLine(), 700);
  ASSERT_NO_FATAL_FAILURE(GoTo(890));
  Ed.SearchForward = true;
  Keys(Key::F7, 'P', {});  // back: the nearest match before the cursor
  EXPECT_EQ(TextLine(), 700);
  Keys(Key::F7, 'P', {});
  EXPECT_EQ(TextLine(), 1);
  EXPECT_EQ(LineText(Ed.Active.CurLine), "first WORD");
  Keys(Key::F7, 'P', {});
  EXPECT_TRUE(Said("Text Not Found!"));
  EXPECT_EQ(TextLine(), 1);
}

TEST_F(FindWholeTextTest, MatchesOnEitherSideOfTheEdgesOfMemory) {
  // Where memory stands once line 450 is paged in, and where the text ends.
  ASSERT_NO_FATAL_FAILURE(Load(900));
  ASSERT_NO_FATAL_FAILURE(GoTo(450));
  const int32_t before = Ed.Active.LinesBefore, last = before + Ed.Active.LastLine->number;
  ASSERT_GT(before, 1);
  ASSERT_LT(last, 899);
  FreeActiveText();
  DeleteOverflowFiles();
  ReleaseFiller();
  const struct {
    const char* what;
    int32_t line;  // the only line that holds the string
    bool forward;
  } cases[] = {
      {"the last line in memory", last, true},
      {"the first line after memory", last + 1, true},
      {"the last line of the text", 900, true},
      {"the first line in memory, backward", before + 1, false},
      {"the last line ahead of memory, backward", before, false},
      {"the first line of the text, backward", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load(900, {{c.line, "a needle here"}}));
    ASSERT_NO_FATAL_FAILURE(GoTo(450));
    ASSERT_EQ(Ed.Active.LinesBefore, before);
    if (c.forward) {
      Find("needle", "");
    } else {
      // The string is given from the text's last line (nothing follows it
      // there), then searched for backward.
      ASSERT_NO_FATAL_FAILURE(GoTo(900));
      PlaceCursor(Ed.Active, Ed.Active.CurLine, 1);
      Find("needle", "");
      ASSERT_NO_FATAL_FAILURE(GoTo(450));
      Keys(Key::F7, 'P', {});
    }
    EXPECT_EQ(TextLine(), c.line);
    EXPECT_EQ(LineText(Ed.Active.CurLine), "a needle here");
    EXPECT_EQ(CurrentColumn(), 8);
    FreeActiveText();
    DeleteOverflowFiles();
    ReleaseFiller();
  }
}

TEST_F(FindWholeTextTest, AMatchAcrossTheEndOfABufferOfTheBulkRead) {
  // Lines of 28 characters and CR LF: byte 65536 of the overflow file, where
  // one buffer of the bulk read ends, falls on column 17 of line 2185, in the
  // middle of the string.
  std::vector<std::string> lines;
  for (int i = 1; i <= 5000; ++i) {
    std::string l = "line " + std::to_string(i) + " ";
    l.resize(28, '.');
    lines.push_back(l);
  }
  lines[2184] = "line 2185 ..NEEDLE.........";
  ASSERT_EQ((65536 - 2184 * 30), 16);
  WriteFile("big.txt", Joined(lines));
  ASSERT_NO_FATAL_FAILURE(LeaveRoomFor(200));
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  Find("needle", "");
  EXPECT_EQ(TextLine(), 2185);
  EXPECT_EQ(CurrentColumn(), 18);
}

TEST_F(FindWholeTextTest, AMarkedBlockAsksBeforeTheSearchPagesItAway) {
  ASSERT_NO_FATAL_FAILURE(Load(900, Specials));
  Mark(2, 1, 3, 4);
  const int32_t linesBefore = Ed.Active.LinesBefore;
  // N keeps the block: the search stops where it is, without "not found".
  HeadlessKeys({Key::F7, 'F'});
  HeadlessType("last word");
  HeadlessKeys({Key::Enter, Key::Enter, 'N'});
  CaptureMessages();
  RowsAtDelay.clear();
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  EXPECT_TRUE(Ed.Active.BlockMarked);
  EXPECT_EQ(Ed.Active.LinesBefore, linesBefore);
  EXPECT_FALSE(Said("Text Not Found!"));
  // Y lets it go: the match is found.
  HeadlessKeys({Key::F7, 'N', 'Y'});
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  EXPECT_FALSE(Ed.Active.BlockMarked);
  EXPECT_EQ(TextLine(), 900);
}

TEST_F(FindWholeTextTest, ChangesInMemoryGoToTheOverflowFileBeforeThePage) {
  ASSERT_NO_FATAL_FAILURE(Load(900, Specials));
  PlaceCursor(Ed.Active, Ed.Active.TopLine, 1);
  HeadlessType("EDITED ");
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  Find("line 800", "");
  ASSERT_EQ(TextLine(), 800);
  ASSERT_NO_FATAL_FAILURE(GoTo(1));
  EXPECT_EQ(LineText(Ed.Active.CurLine), "EDITED first WORD");
}

TEST_F(FindWholeTextTest, GoToLineCountsTheWholeTextWithFileLineNumbers) {
  ASSERT_NO_FATAL_FAILURE(Load(900, Specials));
  Settings.FileLineNumbers = true;
  const struct {
    KeyCode kind;
    std::string answer;
    int32_t line;
  } cases[] = {{'L', "850", 850}, {'l', "3", 3}, {'P', "50", 450}, {'L', "5000", 900}, {'p', "100", 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    HeadlessKeys({Key::CtrlG, c.kind});
    HeadlessType(c.answer);
    HeadlessKeys({Key::Enter});
    while (HeadlessKeysLeft() > 0) MainLoopStep();
    EXPECT_EQ(TextLine(), c.line);
    EXPECT_EQ(Ed.Active.CurLine, Ed.Active.TopLine);
  }
  // Without file line numbers the lines in memory are counted.
  Settings.FileLineNumbers = false;
  ASSERT_NO_FATAL_FAILURE(GoTo(1));
  HeadlessKeys({Key::CtrlG, 'L'});
  HeadlessType("850");
  HeadlessKeys({Key::Enter});
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  EXPECT_EQ(Ed.Active.CurLine, Ed.Active.LastLine);
  EXPECT_EQ(Ed.Active.LinesBefore, 0);
}

TEST_F(FindWholeTextTest, AKeyStopsALongSearchWhereItIs) {
  ASSERT_NO_FATAL_FAILURE(Load(20000));
  const int32_t linesBefore = Ed.Active.LinesBefore;
  const std::string first = LineText(Ed.Active.TopLine);
  HeadlessKeys({Key::F7, 'F'});
  HeadlessType("no such text");
  HeadlessKeys({Key::Enter, Key::Enter, 'q'});  // q: pressed while the search runs
  CaptureMessages();
  RowsAtDelay.clear();
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  EXPECT_FALSE(Said("Text Not Found!"));
  EXPECT_EQ(Ed.Active.LinesBefore, linesBefore);
  EXPECT_EQ(LineText(Ed.Active.TopLine), first) << "the key is taken, not typed";
  const int32_t reached = StoppedAt();
  ASSERT_GT(reached, Ed.Active.LinesBefore + Ed.Active.LastLine->number) << "beyond memory";

  // Lines added in memory come before the lines the scan reached: the line
  // said is the text's, not the overflow file's.
  PlaceCursor(Ed.Active, Ed.Active.TopLine, 1);
  HeadlessKeys({Key::Enter, Key::Enter, Key::Enter});
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  HeadlessKeys({Key::F7, 'N', 'q'});
  RowsAtDelay.clear();
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  EXPECT_EQ(StoppedAt(), reached + 3);
}

TEST_F(FindWholeTextTest, LargeLineNumbersAreShownWholeOnTheStatusRow) {
  MakeText({"a", "b"});
  Settings.FileLineNumbers = true;
  Settings.UseOverflow = true;
  const struct {
    int32_t before;
    const char* shown;  // columns 50..64 of row 25
  } cases[] = {
      {0, "Tos=1   Cp=1   "},
      {9998, "Tos=9999Cp=9999"},
      {9999, "T=10000 C=10000"},
      {99999, "Cp=100000      "},
      {1234567, "Cp=1234568     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    Ed.Active.LinesBefore = c.before;
    ShowPosition(Ed.Active);
    EXPECT_EQ(ScreenText(25, 50, 64), c.shown);
  }
  Ed.Active.LinesBefore = 0;
}

}  // namespace
