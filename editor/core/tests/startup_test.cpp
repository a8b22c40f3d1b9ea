// Start-up: command-line numbers, the ruler, the line length and memory
// checks with their exit codes, and a whole run from start to quit.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/heap.h"
#include "common/video.h"
#include "config/config_block.h"
#include "editor/core/startup.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/text/text_io.h"

namespace {

TEST(ConvertNumber, Cases) {
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"80", true, 80},   {"240", true, 240},  {"79", true, 79},   {"241", true, 241}, {"abc", false, 0},
      {"0120", true, 120}, {" 12", true, 12},  {"$F0", true, 240}, {"$f0", true, 240}, {"", false, 0},
      {"12 ", false, 0},  {"-5", true, -5},    {"+7", true, 7},    {"$", false, 0},    {"-", false, 0},
      {"1a", false, 0},   {"$G1", false, 0},   {"   ", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 99;
    EXPECT_EQ(ConvertNumber(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(BuildRuler, MarksAndLabels) {
  const std::string r = BuildRuler();
  ASSERT_EQ(r.size(), 241u);
  EXPECT_EQ(r.substr(0, 21), " ---+--- 10---+--- 20");
  EXPECT_EQ(r.substr(r.size() - 3), "240");
  EXPECT_EQ(r.substr(88, 14), " 90---+---100-");  // no blank before a 3-digit label
  for (int i = 1; i <= 24; ++i) {
    const int pos = 10 * (i - 1) + 5;  // 1-based
    EXPECT_EQ(r[static_cast<size_t>(pos - 1)], '+') << pos;
    const std::string label = std::to_string(i * 10);
    // The label's last digit stands at position i x 10 + 1.
    EXPECT_EQ(r.substr(static_cast<size_t>(i * 10 + 1 - label.size()), label.size()), label) << i;
  }
}

// Start-up runs in a directory of its own (it reads RIX.PRM and the first file).
class StartupTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(EnterTempDir());
  }
  void TearDown() override {
    EditorTest::TearDown();  // leaves and removes the directory
    ReleaseLineBudget();
  }
  // Runs start-up; the exit code, -1 for a dry key script.
  int Start(const std::vector<std::string>& args, int64_t startLine = 0) {
    try {
      return ExitCodeOf([&] { StartEditor(args, startLine); });
    } catch (const HeadlessScriptDry&) {
      return -1;
    }
  }
};

// Whatever a session left between commands, the reset gives the editor of a
// fresh start: the one the start-up and every test begin from.
TEST_F(StartupTest, ResetEditorPutsBackEverythingBetweenCommands) {
  const uint32_t freshFree = HeapFreeBytes();
  MakeText({"other 1", "other 2"}, "OTHER.TXT");
  Ed.Other = Ed.Active;
  Ed.Active = FileState{};
  MakeText({"one", "two", "three"}, "ONE.TXT");
  Ed.Active.Win = WindowGeom{1, 23, 40, 80};
  Ed.Active.Modified = Ed.Active.BlockMarked = true;
  Ed.BlockStart = Ed.BlockEnd = Ed.Active.TopLine;
  Ed.ScreenMode = Mode::Vertical;
  Ed.SearchText = Ed.LastSearch = "two";
  Ed.LinkWindows = true;
  Ed.KeyRing[3] = 317;
  Ed.KeyRingNext = 4;
  Ed.BudgetBlocks.push_back(HeapGet(4096));
  Ed.BudgetBlockSize = 4096;
  Settings.TabSpacing = 3;
  SetStandingText("ONE.TXT");
  SetEditCursorShape(false);
  ASSERT_LT(HeapFreeBytes(), freshFree);
  ASSERT_TRUE(SaveScreen(1, 1, 10, 10));
  AssignText(IoChannel, "HALF.TXT");
  RewriteTextExclusive(IoChannel);
  ASSERT_TRUE(IsOpen(IoChannel));

  ResetEditor();
  EXPECT_EQ(Ed.Active.TopLine, nullptr);
  EXPECT_EQ(Ed.Other.TopLine, nullptr);
  EXPECT_EQ(Ed.Active.FileName, "");
  EXPECT_FALSE(Ed.Active.Modified);
  EXPECT_FALSE(Ed.Active.BlockMarked);
  EXPECT_EQ(Ed.Active.Win.Left, EditLeft);
  EXPECT_EQ(Ed.Active.Win.Right, EditRight);
  EXPECT_EQ(Ed.BlockStart, nullptr);
  EXPECT_EQ(Ed.ScreenMode, Mode::Full);
  EXPECT_EQ(Ed.SearchText, "");
  EXPECT_FALSE(Ed.LinkWindows);
  EXPECT_EQ(Ed.KeyRing[3], 0);
  EXPECT_EQ(Ed.KeyRingNext, 1);
  EXPECT_TRUE(Ed.BudgetBlocks.empty());
  EXPECT_EQ(Ed.Ruler, BuildRuler());
  EXPECT_EQ(Ed.PadCells, std::string(80, '\0'));
  EXPECT_EQ(Settings.TabSpacing, ParamWord(6));  // the working value from the block again
  EXPECT_EQ(ScreenLayer.StandingText, "");
  EXPECT_TRUE(ScreenLayer.EditInsert);
  EXPECT_EQ(SaveDepth(), 0);
  EXPECT_TRUE(ScreenReserveHeld());
  EXPECT_EQ(HeapFreeBytes(), freshFree);  // the lines, the budget and the saved screen were all given back
  EXPECT_FALSE(IsOpen(IoChannel));
}

TEST_F(StartupTest, LineLengthOutOfRangeEndsTheProgram) {
  const struct {
    const char* arg;
    int code;
  } cases[] = {{"79", 79}, {"241", 241}, {"300", 300 & 0xFF},
               // Only the first 4 characters are checked, but the code is the
               // low 8 bits of the whole number given.
               {"99999999999", 255}, {"2400", 2400 & 0xFF}, {"-5", 251},
               // Values whose low 8 bits are 0 would read as success: they end with 2.
               {"abc", 2}, {"12 ", 2}, {"0", 2}, {"256", 2}};
  const std::string message = "Text Line Length Must Be Between 80 and 240 Characters - Correct and Retry";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    FreeActiveText();
    HeadlessStart();
    FASTDISPLAY(1, 10, 0x1F, "old screen");
    EXPECT_EQ(Start({"X.TXT", c.arg}), c.code);
    EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
    EXPECT_EQ(ScreenRow(2).substr(0, message.size()), message);
    EXPECT_EQ(ScreenRow(10), std::string(80, ' '));
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 4);  // after two line ends
  }
}

TEST_F(StartupTest, AcceptedLineLengths) {
  const struct {
    std::vector<std::string> args;
    int len;
  } cases[] = {{{"A.TXT"}, 120}, {{"A.TXT", "80"}, 80}, {{"A.TXT", "240"}, 240}, {{"A.TXT", "01200"}, 120},
               {{"A.TXT", "$F0"}, 240}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.len);
    FreeActiveText();
    HeadlessStart();
    ResetEditor();
    HeadlessKeys({Key::Esc});
    EXPECT_EQ(Start(c.args), 0);  // the first file, then Esc: the normal end
    EXPECT_EQ(Ed.MaxLineLen, c.len);
    EXPECT_EQ(Ed.LineRecSize, c.len + 11);
    EXPECT_EQ(ScreenText(1, 1, 18), "RIX has Completed!");
  }
}

TEST_F(StartupTest, WithoutParametersTheFileNameIsAskedFor) {
  EXPECT_EQ(Start({}), -1);
  EXPECT_EQ(Ed.MaxLineLen, 120);
  EXPECT_EQ(Ed.LineRecSize, 131);
  EXPECT_EQ(ScreenText(24, 1, 16), "Enter Filename: ");
  EXPECT_EQ(Ed.Ruler.size(), 241u);
  EXPECT_EQ(Ed.PadCells, std::string(80, '\0'));
  EXPECT_EQ(Settings.MessageDelay, 1998);  // no RIX.PRM: built-in parameters
}

TEST_F(StartupTest, WholeRunLoadsTheNamedFileAndQuits) {
  {
    FILE* f = std::fopen("notes.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("first line\r\nsecond\r\n", f);
    std::fclose(f);
  }
  HeadlessKeys({Key::CtrlL});
  EXPECT_THROW(
      {
        try {
          StartEditor({"NOTES.TXT"});
        } catch (const HeadlessExit&) {
        }
      },
      HeadlessScriptDry);
  EXPECT_EQ(ScreenText(1, 1, 10), "first line");
  EXPECT_EQ(ScreenText(2, 1, 6), "second");
  EXPECT_EQ(ScreenText(24, 1, 9), "NOTES.TXT");
  EXPECT_EQ(ScreenText(25, 1, 7), "F1-Help");
  EXPECT_EQ(Ed.KeyRing[1], 12);  // the ring was cleared before the loop
  EXPECT_EQ(Ed.KeyRing[2], 0);
  EXPECT_FALSE(Ed.UseCommandLineName);
}

TEST_F(StartupTest, InvalidParameterEntriesWarn) {
  {
    FILE* f = std::fopen("RIX.PRM", "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 10; ++i) std::fputs("\r\n", f);
    std::fputs("  4\r\n  9\r\n  1\r\nxyz\r\n", f);  // parameter 4 invalid
    std::fclose(f);
  }
  EXPECT_EQ(Start({"A.TXT"}), -1);  // waiting in the warning box
  EXPECT_NE(ScreenRow(8).find("Warning: Value for Parameter #4 invalid!"), std::string::npos) << ScreenRow(8);
}

TEST_F(StartupTest, LineBudgetTooSmallForOverflowFilesSwitchesThemOff) {
  ASSERT_EQ(ParamWord(14), 1);
  ASSERT_EQ(ParamWord(16), 50);
  EXPECT_EQ(Start({"A.TXT", "120", "40"}), -1);  // waiting in the alert
  EXPECT_NE(ScreenRow(8).find("Insufficient memory to use overflow files!"), std::string::npos) << ScreenRow(8);

  FreeActiveText();

  HeadlessStart();
  ResetEditor();
  HeadlessKeys({Key::Esc, Key::CtrlL});  // Esc closes the alert
  EXPECT_EQ(Start({"A.TXT", "120", "40"}), -1);
  EXPECT_FALSE(Settings.UseOverflow);
  EXPECT_NE(Ed.Active.TopLine, nullptr);  // editing goes on
  EXPECT_LT(HeapFreeBytes(), 41u * 131u);
}

TEST_F(StartupTest, WithoutOverflowFilesTheBudgetRaisesNoAlert) {
  SetParamWord(14, 0);
  HeadlessKeys({Key::CtrlL});
  EXPECT_EQ(Start({"A.TXT", "120", "40"}), -1);
  EXPECT_EQ(HeadlessBeeps(), 0);
  EXPECT_NE(Ed.Active.TopLine, nullptr);
  EXPECT_EQ(Ed.KeyRing[1], 12);
}

TEST_F(StartupTest, ABudgetThatIsNotANumberIsIgnored) {
  HeadlessKeys({Key::CtrlL});
  EXPECT_EQ(Start({"A.TXT", "120", "4x"}), -1);
  EXPECT_TRUE(Settings.UseOverflow);
  EXPECT_GT(HeapFreeBytes(), 500u * 1024u);
}

// The command line refuses a budget that is not a whole number from 0 up
// (before the terminal is touched, with the usage and exit code 2).
TEST(CommandLineProblem, LineBudgets) {
  const struct {
    std::vector<std::string> args;
    bool refused;
  } cases[] = {
      {{}, false},
      {{"A.TXT"}, false},
      {{"A.TXT", "abc"}, false},  // the line length has its own message
      {{"A.TXT", "120", "40"}, false},
      {{"A.TXT", "120", "0"}, false},
      {{"A.TXT", "120", "12345"}, false},
      {{"A.TXT", "120", "-5"}, true},
      {{"A.TXT", "120", "abc"}, true},
      {{"A.TXT", "120", "4x"}, true},
      {{"A.TXT", "120", ""}, true},
      {{"A.TXT", "120", "99999999999"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() >= 3 ? c.args[2] : "(none)");
    const std::string problem = CommandLineProblem(c.args);
    EXPECT_EQ(!problem.empty(), c.refused) << problem;
    if (c.refused) {
      EXPECT_NE(problem.find(c.args[2]), std::string::npos) << problem;
    }
  }
}

// "+N" shows the first file from its line N; beyond the last line, the last.
TEST_F(StartupTest, StartLineShowsTheFileFromThatLine) {
  {
    FILE* f = std::fopen("notes.txt", "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 1; i <= 200; ++i) std::fprintf(f, "line %d\n", i);
    std::fclose(f);
  }
  const struct {
    int64_t startLine;
    int shown;
  } cases[] = {{120, 120}, {1, 1}, {500, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startLine);
    FreeActiveText();
    HeadlessStart();
    ResetEditor();
    HeadlessKeys({Key::CtrlL});
    EXPECT_EQ(Start({"NOTES.TXT"}, c.startLine), -1);
    ASSERT_NE(Ed.Active.CurLine, nullptr);
    EXPECT_EQ(Ed.Active.CurLine->number, c.shown);
    EXPECT_EQ(ScreenText(1, 1, 9), "line " + std::to_string(c.shown) + std::string(4 - std::to_string(c.shown).size(), ' '));
    EXPECT_EQ(WhereY(), 1);
  }
}

// In a text larger than memory the line is one of the whole text, paged in.
TEST_F(StartupTest, StartLineBeyondMemoryIsPagedIn) {
  {
    FILE* f = std::fopen("big.txt", "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 1; i <= 3000; ++i) std::fprintf(f, "line %d\n", i);
    std::fclose(f);
  }
  HeadlessKeys({Key::CtrlL});
  EXPECT_EQ(Start({"BIG.TXT", "120", "400"}, 2500), -1);
  ASSERT_TRUE(Settings.UseOverflow);
  ASSERT_NE(Ed.Active.CurLine, nullptr);
  EXPECT_GT(Ed.Active.LinesBefore, 0);  // memory does not hold the text from its start
  EXPECT_EQ(Ed.Active.LinesBefore + Ed.Active.CurLine->number, 2500);
  EXPECT_EQ(ScreenText(1, 1, 9), "line 2500");
}

TEST_F(StartupTest, NoRoomForOneLineEndsWithExitCode1) {
  HeadlessKeys({Key::Esc});  // closes "Memory Full-Function Terminated!"
  EXPECT_EQ(Start({"A.TXT", "120", "-1"}), 1);
  EXPECT_EQ(ScreenText(2, 1, 30), "Insufficient memory for files!");
  EXPECT_EQ(CellAttr(1, 2), Settings.AlarmHi);
  EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
}

}  // namespace
