// Texts larger than memory: the spill at load, paging both ways, edits that
// reach the overflow file, dropping lines, the block question, saving the
// whole text, and the faults of the overflow file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/testing/file_faults.h"
#include "common/dosname.h"
#include "common/testing/headless.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "common/keyboard.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/editing.h"
#include "editor/text/line_store.h"
#include "editor/core/movement.h"
#include "editor/text/text_io.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/files/save.h"
#include "editor/text/text_writer.h"
#include "editor/core/paint.h"
#include "editor/files/tests/files_fixture.h"

namespace {

class PagingTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    UseOverflowStore();
    Settings.FileLineNumbers = false;
    Settings.Compression = false;
    ClearFileFaults();
  }
  void TearDown() override {
    ClearFileFaults();
    for (TextChannel* ch : {&IoChannel, &OverflowChannel})
      if (IsOpen(*ch)) CloseText(*ch);
    DiscardIoResult();
    FilesTest::TearDown();
  }

  // Lines of different lengths, each naming its number.
  static std::vector<std::string> Numbered(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("line " + std::to_string(i) + std::string(i % 37, '.'));
    return v;
  }
  std::string Bytes(const std::string& dosName) {
    std::ifstream in(HostPath(dosName), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The overflow files in the directory.
  std::vector<std::string> TmpFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().extension() == ".tmp" || e.path().extension() == ".TMP") out.push_back(e.path().filename());
    return out;
  }

  // A file of these lines loaded with room for `room` lines in memory.
  void LoadBig(const std::vector<std::string>& lines, int room, const std::string& name = "big.txt") {
    WriteFile(name, Joined(lines));
    LeaveRoomFor(room);
    ASSERT_TRUE(LoadFromCommandLine(name));
  }

  // Memory line k is text line LinesBefore + k, the window shows the lines
  // from TopLine on, and NextFileLine follows the lines in memory.
  void ExpectWindowOf(const std::vector<std::string>& text) {
    const FileState& f = Ed.Active;
    int k = 0;
    for (LineRec* l = FirstLine(f.TopLine); l; l = l->next) {
      ++k;
      ASSERT_EQ(l->number, k);
      ASSERT_LT(f.LinesBefore + k - 1, static_cast<int>(text.size()));
      ASSERT_EQ(LineText(l), text[f.LinesBefore + k - 1].substr(0, 80)) << "memory line " << k;
    }
    EXPECT_EQ(f.LastLine->number, k);
    if (f.NextFileLine == 0)
      EXPECT_EQ(f.LinesBefore + k, static_cast<int>(text.size()));
    else
      EXPECT_EQ(f.NextFileLine, f.LinesBefore + k + 1);
  }
  // The text rows of the window, for comparing before and after a page.
  std::vector<std::string> WindowRows() {
    std::vector<std::string> rows;
    for (int r = Ed.Active.Win.Top; r <= Ed.Active.Win.Bottom; ++r) rows.push_back(ScreenRow(r));
    return rows;
  }
  std::string TosField() { return ScreenText(25, 54, 57); }
  std::string CpField() { return ScreenText(25, 61, 64); }

  // F3 under the file's own name.
  SaveOutcome SaveUnderOwnName() {
    HeadlessKeys({Key::Enter});
    return SaveCommand();
  }
};

TEST_F(PagingTest, ALoadThatDoesNotFitSpillsAndPagesBothWaysOnTheSameText) {
  const std::vector<std::string> text = Numbered(900);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  EXPECT_EQ(f.TotalLines, 900);
  EXPECT_EQ(f.LinesBefore, 0);
  EXPECT_EQ(Bytes(f.OverflowName), Joined(text));
  ExpectWindowOf(text);

  // Forward to the end of the text with the cursor key: every page keeps
  // the rows on the screen and the cursor on the same line.
  int pages = 0;
  while (f.CurLine->next || f.NextFileLine != 0) {
    const std::vector<std::string> rows = WindowRows();
    const std::string top = LineText(f.TopLine), cur = LineText(f.CurLine);
    const int32_t before = f.LinesBefore;
    if (f.LastLine->number == f.CurLine->number + 1) {
      PageForward();
      EXPECT_EQ(WindowRows(), rows);
      EXPECT_EQ(LineText(f.TopLine), top);
      EXPECT_EQ(LineText(f.CurLine), cur);
      if (f.LinesBefore != before) ++pages;
      ExpectWindowOf(text);
    }
    CursorDown();
    ASSERT_LT(pages, 50);
  }
  EXPECT_GE(pages, 3);
  EXPECT_EQ(LineText(f.CurLine), text.back());
  EXPECT_EQ(f.NextFileLine, 0);

  // Back to the start with PgUp.
  while (f.LinesBefore > 0 || f.TopLine->prev) {
    PageUp();
    ExpectWindowOf(text);
  }
  EXPECT_EQ(LineText(f.TopLine), text.front());
  EXPECT_EQ(ScreenRow(1).substr(0, 6), "line 1");
}

TEST_F(PagingTest, AMemoryLeftWithTwoLinesFillsAgainOnDown) {
  const std::vector<std::string> text = Numbered(900);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  // Memory holds lines 1 and 2 only: the cursor stands on the last of them.
  KeepTwoLinesInMemory(f);
  PlaceCursor(f, f.LastLine, 1);
  Press({Key::Down});
  EXPECT_EQ(f.LinesBefore + f.CurLine->number, 3) << "Down reaches the next line of the text";
  EXPECT_EQ(LineText(f.CurLine), text[2]);
  EXPECT_GT(f.LastLine->number, 3) << "memory filled again";
  EXPECT_EQ(LineText(f.TopLine), text[0]) << "the window stays";
}

TEST_F(PagingTest, StatusNumbersCountFromMemoryOrFromTheFileStart) {
  const std::vector<std::string> text = Numbered(700);
  const struct {
    bool fileNumbers;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileNumbers);
    LoadBig(text, 200, c.fileNumbers ? "a.txt" : "b.txt");
    Settings.FileLineNumbers = c.fileNumbers;
    FileState& f = Ed.Active;
    while (f.LastLine->number != f.CurLine->number + 1) CursorDown();
    ShowPosition(Ed.Active);
    const std::string tos = TosField(), cp = CpField();
    ASSERT_EQ(tos, NumberField4(f.TopLine->number));
    const int top = f.TopLine->number, cur = f.CurLine->number;
    PageForward();
    ShowPosition(Ed.Active);  // as the main loop does after every command
    ASSERT_GT(f.LinesBefore, 0);
    if (c.fileNumbers) {
      EXPECT_EQ(TosField(), tos);
      EXPECT_EQ(CpField(), cp);
    } else {
      EXPECT_EQ(TosField(), NumberField4(top - f.LinesBefore));
      EXPECT_EQ(CpField(), NumberField4(cur - f.LinesBefore));
    }
    ReleaseFiller();
  }
}

TEST_F(PagingTest, EditsOnBothEndsReachTheSavedFileExactly) {
  std::vector<std::string> text = Numbered(800);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  // An edit near the start.
  CursorDown();
  TypeChar('A');
  text[1] = "A" + text[1];
  const std::string firstOverflow = f.OverflowName;
  // Paging with changes in memory writes a new overflow file first.
  while (f.NextFileLine != 0 || f.CurLine->next) CursorDown();
  EXPECT_NE(f.OverflowName, firstOverflow);
  EXPECT_EQ(TmpFiles().size(), 1u);
  EXPECT_TRUE(f.OverflowChanged);
  // An edit on the last line, then the save.
  LineHome();
  TypeChar('Z');
  text.back() = "Z" + text.back();
  EXPECT_EQ(SaveUnderOwnName(), SaveOutcome::Saved);
  EXPECT_EQ(Bytes("BIG.TXT"), Joined(text));
  EXPECT_EQ(Bytes("BIG.BCK"), Joined(Numbered(800)));
  EXPECT_FALSE(f.Modified);
  EXPECT_FALSE(f.OverflowChanged);
}

TEST_F(PagingTest, ASaveUnderTheOwnNameLeavesMemoryOutOfStepUntilTheNextPage) {
  std::vector<std::string> text = Numbered(800);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  TypeChar('Q');
  text[0] = "Q" + text[0];
  SaveUnderOwnName();
  ASSERT_FALSE(f.Modified);
  const std::string before = f.OverflowName;
  while (f.NextFileLine == 201) CursorDown();
  // The overflow file was rewritten before the lines were freed.
  EXPECT_NE(f.OverflowName, before);
  EXPECT_EQ(Bytes(f.OverflowName), Joined(text));
  while (f.LinesBefore > 0 || f.TopLine->prev) PageUp();
  EXPECT_EQ(LineText(f.TopLine), text[0]);
}

TEST_F(PagingTest, DroppedLinesComeBackFromTheOverflowFileWhenSaving) {
  std::vector<std::string> text = Numbered(600);
  LoadBig(text, 300);
  FileState& f = Ed.Active;
  // With the window in the middle of memory, lines go from the front ...
  for (int i = 0; i < 80; ++i) LineDown();
  ASSERT_TRUE(DropLines(30));
  EXPECT_EQ(f.LinesBefore, 30);
  ExpectWindowOf(text);
  // ... and from the end.
  ASSERT_TRUE(DropLines(40));
  EXPECT_EQ(f.NextFileLine, f.LinesBefore + f.LastLine->number + 1);
  ExpectWindowOf(text);
  // Too few lines left before the window: from the end only.
  const int32_t last = f.LastLine->number;
  ASSERT_TRUE(DropLines(60));
  EXPECT_EQ(f.LastLine->number, last - 60);
  SaveUnderOwnName();
  EXPECT_EQ(Bytes("BIG.TXT"), Joined(text));
}

TEST_F(PagingTest, EnterWithMemoryFullMakesRoomAndTheNewLineIsSaved) {
  std::vector<std::string> text = Numbered(400);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  for (int i = 0; i < 100; ++i) LineDown();
  const int32_t curText = f.LinesBefore + f.CurLine->number;
  LineHome();
  EnterKey();  // memory is full after the load: room comes from the front
  EXPECT_GT(f.LinesBefore, 0);
  text.insert(text.begin() + (curText - 1), "");
  SaveUnderOwnName();
  EXPECT_EQ(Bytes("BIG.TXT"), Joined(text));
}

// A paste of many lines into a full memory makes room line by line while the
// cursor runs far below the window's rows; the room must never come from the
// lines the paste is working on, and the saved text is the text with the paste.
// A Ctrl-Z among the pasted characters is a character of the overflow file
// too, not its end.
TEST_F(PagingTest, APasteLongerThanMemoryDropsLinesBehindItAndSavesWhole) {
  std::vector<std::string> text = Numbered(400);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  for (int i = 0; i < 30; ++i) LineDown();
  const int32_t curText = f.LinesBefore + f.CurLine->number;
  LineHome();
  for (int i = 0; i < 3; ++i) CursorRight();
  std::string paste;
  std::vector<std::string> pasted;
  for (int i = 1; i <= 300; ++i) {
    pasted.push_back("pasted " + std::to_string(i) + (i % 40 == 7 ? "\x1a" : ""));
    paste += pasted.back() + "\n";
  }
  QueuePaste({paste, false});
  MainLoopStep();
  EXPECT_GT(f.LinesBefore, 0);  // room came from the lines before the window
  const std::string line = text[curText - 1];
  pasted.front() = line.substr(0, 3) + pasted.front();
  pasted.push_back(line.substr(3));
  text.erase(text.begin() + (curText - 1));
  text.insert(text.begin() + (curText - 1), pasted.begin(), pasted.end());
  EXPECT_EQ(LineText(f.CurLine), line.substr(3));
  EXPECT_EQ(f.LinesBefore + f.CurLine->number, curText + 300);
  // Under the own name; Esc closes the warning that the Ctrl-Z will end the
  // file at its next load.
  HeadlessKeys({Key::Enter, Key::Esc});
  SaveCommand();
  EXPECT_EQ(Bytes("BIG.TXT"), Joined(text));
  // Every line with a Ctrl-Z is counted for the warning, in memory or not.
  EXPECT_EQ(f.UnsoundLines, 8);
}

TEST_F(PagingTest, ATextThatFitsWritesItsOverflowFileOnTheFirstDrop) {
  std::vector<std::string> text = Numbered(150);
  LoadBig(text, 400);
  FileState& f = Ed.Active;
  EXPECT_EQ(f.TotalLines, 0);
  EXPECT_EQ(Bytes(f.OverflowName), "");
  for (int i = 0; i < 80; ++i) LineDown();
  ASSERT_TRUE(DropLines(20));
  EXPECT_EQ(f.TotalLines, 150);
  EXPECT_EQ(Bytes(f.OverflowName), Joined(text));
  EXPECT_EQ(TmpFiles().size(), 1u);
  ExpectWindowOf(text);
}

TEST_F(PagingTest, DroppingLinesOfTheMarkedBlockAsksFirst) {
  const std::vector<std::string> text = Numbered(600);
  const struct {
    bool fromFront;
    KeyCode answer;
    bool dropped;
  } cases[] = {{true, 'n', false}, {true, 'Y', true}, {false, 'N', false}, {false, 'y', true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromFront << " " << char(c.answer));
    LoadBig(text, 300, std::string(c.fromFront ? "f" : "e") + char(c.answer) + ".txt");
    FileState& f = Ed.Active;
    // Lines go from the front only with enough of them above the window.
    if (c.fromFront)
      for (int i = 0; i < 80; ++i) LineDown();
    LineRec* at = c.fromFront ? FirstLine(f.TopLine)->next : f.LastLine->prev;
    Ed.BlockStart = Ed.BlockEnd = at;
    Ed.Active.BlockMarked = true;
    HeadlessKeys({'x', c.answer});  // a key that is no answer is passed over
    const int32_t before = f.LinesBefore, last = f.LastLine->number;
    EXPECT_EQ(DropLines(30), c.dropped);
    EXPECT_EQ(Ed.Active.BlockMarked, !c.dropped);
    EXPECT_EQ(f.LinesBefore != before || f.LastLine->number != last, c.dropped);
    ExpectWindowOf(text);
    ClearBlock();
    ReleaseFiller();
  }
}

TEST_F(PagingTest, APageThatWouldTakeAMarkedBlockOutOfMemoryAsks) {
  const std::vector<std::string> text = Numbered(3000);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  // Into the middle of the text.
  for (int i = 0; i < 12; ++i) {
    while (f.LastLine->number != f.CurLine->number + 1) LineDown();
    CursorDown();
  }
  ASSERT_GT(f.LinesBefore, 400);
  while (f.CurLine->prev) LineUp();
  const std::vector<std::string> rows = WindowRows();

  // A page back from the middle asks: N leaves everything as it was.
  Ed.BlockStart = f.TopLine;
  Ed.BlockEnd = f.TopLine->next->next;
  Ed.Active.BlockMarked = true;
  const int32_t before = f.LinesBefore;
  HeadlessKeys({'N'});
  CursorUp();
  EXPECT_EQ(f.LinesBefore, before);
  EXPECT_TRUE(Ed.Active.BlockMarked);
  EXPECT_EQ(f.CurLine, FirstLine(f.TopLine));
  EXPECT_EQ(WindowRows(), rows);
  // Y unmarks the block and pages.
  HeadlessKeys({'Y'});
  CursorUp();
  EXPECT_LT(f.LinesBefore, before);
  EXPECT_FALSE(Ed.Active.BlockMarked);
  ExpectWindowOf(text);

  // Forward: a block wholly in the back half keeps its lines, without a question.
  while (f.LastLine->number != f.CurLine->number + 1) LineDown();
  Ed.BlockStart = f.CurLine->prev;
  Ed.BlockEnd = f.CurLine;
  Ed.Active.BlockMarked = true;
  const std::string startText = LineText(Ed.BlockStart), endText = LineText(Ed.BlockEnd);
  const int keysBefore = HeadlessKeysLeft();
  PageForward();
  EXPECT_EQ(HeadlessKeysLeft(), keysBefore);
  ASSERT_TRUE(Ed.Active.BlockMarked);
  EXPECT_EQ(LineText(Ed.BlockStart), startText);
  EXPECT_EQ(LineText(Ed.BlockEnd), endText);
  EXPECT_EQ(Ed.BlockEnd, f.CurLine);
  // A block that starts in the front half asks.
  while (f.LastLine->number != f.CurLine->number + 1) LineDown();
  Ed.BlockStart = FirstLine(f.TopLine);
  HeadlessKeys({'n'});
  const int32_t now = f.LinesBefore;
  PageForward();
  EXPECT_EQ(f.LinesBefore, now);
  EXPECT_TRUE(Ed.Active.BlockMarked);
  ClearBlock();
}

TEST_F(PagingTest, LongLinesTabsAndAMissingLastLineEndInTheOverflowFile) {
  // Lines of 255 characters and lines with tabs that never come into memory
  // pass through to a saved copy; those paged in are cut and expanded as at
  // load. A line that would be cut makes the load say so once, and the text
  // is never saved over its own file.
  std::vector<std::string> text = Numbered(500);
  const std::string longLine(255, 'L');
  text[460] = longLine;
  text[461] = "a\tb\tc";
  std::string bytes = Joined(text);
  bytes += "no line end";
  text.push_back("no line end");
  WriteFile("big.txt", bytes);
  LeaveRoomFor(150);
  HeadlessKeys({Key::Esc});  // "Records Truncated - Max Record Length = 80"
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  FileState& f = Ed.Active;
  EXPECT_EQ(f.TotalLines, 501);
  EXPECT_TRUE(f.Partial);

  std::vector<std::string> expanded = text;
  expanded[461] = "a       b       c";
  HeadlessKeys({Key::Enter, Key::Esc});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Refused);
  EXPECT_EQ(Bytes("BIG.TXT"), bytes);
  HeadlessType("copy.txt");
  HeadlessKeys({Key::Enter});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Copied);
  EXPECT_EQ(Bytes("COPY.TXT"), Joined(text));  // lines never in memory are copied as they were read

  // Paged into memory: the long line is cut to 80, the tabs expanded.
  while (f.NextFileLine != 0) {
    while (f.LastLine->number != f.CurLine->number + 1) LineDown();
    CursorDown();
  }
  ASSERT_LT(f.LinesBefore, 460);
  LineRec* l = FirstLine(f.TopLine);
  while (f.LinesBefore + l->number != 461) l = l->next;
  EXPECT_EQ(LineText(l), longLine.substr(0, 80));
  EXPECT_EQ(LineText(l->next), expanded[461]);
  EXPECT_EQ(LineText(f.LastLine), "no line end");
}

TEST_F(PagingTest, OverflowLinesWithTabsAreExpandedWhenReadBack) {
  Settings.Compression = true;
  std::vector<std::string> text = Numbered(400);
  text[350] = "x\t\ty";
  LoadBig(text, 150);
  FileState& f = Ed.Active;
  // The overflow file holds the line as the file had it.
  EXPECT_NE(Bytes(f.OverflowName).find("\r\nx\t\ty\r\n"), std::string::npos);
  while (f.NextFileLine != 0) {
    while (f.LastLine->number != f.CurLine->number + 1) LineDown();
    CursorDown();
  }
  text[350] = "x               y";
  ExpectWindowOf(text);
}

TEST_F(PagingTest, AReadErrorKeepsThePositionsAndTheRestReachable) {
  const std::vector<std::string> text = Numbered(900);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  while (f.LastLine->number != f.CurLine->number + 1) LineDown();
  const std::string cur = LineText(f.CurLine);

  // The read fails part way through the window.
  InjectFileFault(FileFault::Read, 3000);
  HeadlessKeys({Key::Esc});
  PageForward();
  EXPECT_EQ(HeadlessKeysLeft(), 0);  // the alert was shown
  ClearFileFaults();
  EXPECT_FALSE(f.WindowLost);
  ExpectWindowOf(text);
  EXPECT_EQ(f.NextFileLine, f.LinesBefore + f.LastLine->number + 1);

  // The read fails before the first line: memory holds a stand-in and no save
  // may put it in place of the text.
  InjectFileFault(FileFault::Read, 0);
  HeadlessKeys({Key::Esc});
  PageBack();
  EXPECT_TRUE(f.WindowLost);
  const int32_t skip = f.LinesBefore;
  EXPECT_EQ(f.NextFileLine, skip + 1);
  std::string screen = ScreenWhileWaiting([&] {
    HeadlessKeys({Key::Enter});
    SaveCommand();
  });
  EXPECT_NE(screen.find("Overflow file not readable -- save refused!"), std::string::npos) << screen;
  EXPECT_EQ(Bytes("BIG.TXT"), Joined(text));

  // Once the file reads again, paging brings the text back whole.
  ClearFileFaults();
  PageForward();
  EXPECT_FALSE(f.WindowLost);
  ExpectWindowOf(text);
  while (f.LinesBefore > 0) PageBack();
  ExpectWindowOf(text);
  TypeChar('E');
  std::vector<std::string> edited = text;
  edited[f.CurLine->number - 1] = "E" + edited[f.CurLine->number - 1];
  SaveUnderOwnName();
  EXPECT_EQ(Bytes("BIG.TXT"), Joined(edited));
}

TEST_F(PagingTest, AWriteErrorOrAFullDiskDuringAnUpdateKeepsTheOldOverflowFile) {
  const struct {
    FileFault fault;
  } cases[] = {{FileFault::Write}, {FileFault::DiskFull}};
  std::vector<std::string> text = Numbered(800);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    LoadBig(text, 200, "f" + std::to_string(n++) + ".txt");
    FileState& f = Ed.Active;
    TypeChar('W');
    std::vector<std::string> edited = text;
    edited[0] = "W" + edited[0];
    while (f.LastLine->number != f.CurLine->number + 1) LineDown();
    const std::string old = f.OverflowName;
    const std::string oldBytes = Bytes(old);
    InjectFileFault(c.fault, 2000);
    HeadlessKeys({Key::Esc});  // the "Caution" alert
    PageForward();
    ClearFileFaults();
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_EQ(f.OverflowName, old);
    EXPECT_EQ(Bytes(old), oldBytes);
    EXPECT_EQ(TmpFiles().size(), 1u);
    EXPECT_TRUE(f.Modified);
    EXPECT_EQ(f.LinesBefore, 0);  // the page did not happen
    // The next page works and nothing was lost.
    PageForward();
    EXPECT_GT(f.LinesBefore, 0);
    ExpectWindowOf(edited);
    SaveUnderOwnName();
    EXPECT_EQ(Bytes(f.FileName), Joined(edited));
    ReleaseFiller();
  }
}

TEST_F(PagingTest, AFullDiskDuringTheSpillSaysSo) {
  WriteFile("big.txt", Joined(Numbered(800)));
  LeaveRoomFor(200);
  InjectFileFault(FileFault::DiskFull, 5000);
  std::string screen = ScreenWhileWaiting([&] { LoadFromCommandLine("big.txt"); });
  // The load ends, the editor goes on, and the text says just that.
  EXPECT_NE(screen.find("Error creating overflow file -- load terminated!"), std::string::npos) << screen;
}

TEST_F(PagingTest, AFullDiskDuringTheSpillLeavesThePartInMemoryAndTheFileUntouched) {
  const std::vector<std::string> text = Numbered(800);
  WriteFile("big.txt", Joined(text));
  LeaveRoomFor(200);
  InjectFileFault(FileFault::DiskFull, 5000);
  HeadlessKeys({Key::Esc});
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  ClearFileFaults();
  FileState& f = Ed.Active;
  EXPECT_TRUE(f.Partial);
  EXPECT_EQ(f.TotalLines, 0);
  EXPECT_EQ(f.OverflowName, "");  // the text in memory has none until it needs one
  EXPECT_TRUE(TmpFiles().empty());
  std::vector<std::string> front(text.begin(), text.begin() + f.LastLine->number);
  EXPECT_EQ(Texts(), front);
  // The file itself is never written over with the part.
  HeadlessKeys({Key::Enter, Key::Esc});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Refused);
  EXPECT_EQ(Bytes("BIG.TXT"), Joined(text));
}

// The overflow file is held open: removing its name behind the editor's
// back takes nothing away, pages and saves still see the whole text.
TEST_F(PagingTest, AnOverflowFileDeletedBehindTheEditorLosesNothing) {
  const std::vector<std::string> text = Numbered(800);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  while (f.LastLine->number != f.CurLine->number + 1) LineDown();
  std::filesystem::remove(HostPath(f.OverflowName));
  PageForward();
  EXPECT_GT(f.LinesBefore, 0);
  ExpectWindowOf(text);
  HeadlessKeys({Key::Enter});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Saved);
  EXPECT_EQ(Bytes("BIG.TXT"), Joined(text));
}

// A text that fits has no overflow file (nothing appears in the directory
// at the load); the first drop of lines makes one holding the whole text,
// changes in memory included.
TEST_F(PagingTest, ATextThatFitsGetsItsOverflowFileAtTheFirstDrop) {
  std::vector<std::string> text = Numbered(150);
  LoadBig(text, 400);
  FileState& f = Ed.Active;
  EXPECT_EQ(f.OverflowName, "");
  EXPECT_TRUE(TmpFiles().empty());
  TypeChar('K');
  text[0] = "K" + text[0];
  for (int i = 0; i < 80; ++i) LineDown();
  EXPECT_EQ(ExitCodeOf([] { EXPECT_TRUE(DropLines(20)); }), -1);
  EXPECT_EQ(Bytes(f.OverflowName), Joined(text));
  EXPECT_EQ(TmpFiles().size(), 1u);
  ExpectWindowOf(text);
}

TEST_F(PagingTest, TwoUpdatesInOneSecondGetTwoNamesAndLeaveOneFile) {
  const std::vector<std::string> text = Numbered(600);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  const std::string first = f.OverflowName;
  UpdateOverflow(OverflowRewrite::Always);
  const std::string second = f.OverflowName;
  UpdateOverflow(OverflowRewrite::Always);
  EXPECT_NE(first, second);
  EXPECT_NE(second, f.OverflowName);
  EXPECT_EQ(TmpFiles().size(), 1u);
  EXPECT_EQ(Bytes(f.OverflowName), Joined(text));
  // Every way out removes it.
  AddExitHook(DeleteOverflowFiles);
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(3); }), 3);
  EXPECT_TRUE(TmpFiles().empty());
}

TEST_F(PagingTest, AFileOfMoreThan32767LinesLoadsAndSavesWhole) {
  const std::vector<std::string> text = Numbered(40000);
  LoadBig(text, 200);
  FileState& f = Ed.Active;
  EXPECT_EQ(f.TotalLines, 40000);
  // A page at the end reads through the line index.
  Settings.FileLineNumbers = true;
  FileBottom();
  while (f.NextFileLine != 0) {
    while (f.LastLine->number != f.CurLine->number + 1) LineDown();
    CursorDown();
    ASSERT_FALSE(f.WindowLost);
  }
  ExpectWindowOf(text);
  TypeChar('#');
  std::vector<std::string> edited = text;
  edited[f.LinesBefore + f.CurLine->number - 1] = "#" + edited[f.LinesBefore + f.CurLine->number - 1];
  SaveUnderOwnName();
  EXPECT_EQ(Bytes("BIG.TXT"), Joined(edited));
}

// With room for few lines a page may not move by half the lines in memory:
// the lines from the top row to the cursor's must come back, and rows that
// were blank below the last line in memory show the lines that follow.
TEST_F(PagingTest, WithRoomForFewLinesPagesKeepTheCursorOnItsLineAndFillTheRows) {
  const std::vector<std::string> text = Numbered(900);
  for (int room : {40, 60, 80}) {
    SCOPED_TRACE(room);
    LoadBig(text, room, "r" + std::to_string(room) + ".txt");
    FileState& f = Ed.Active;
    auto expectRowsShowMemory = [&] {
      LineRec* l = f.TopLine;
      for (int r = Ed.Active.Win.Top; r <= Ed.Active.Win.Bottom; ++r) {
        std::string want = l ? LineText(l) : "";
        want.resize(80, ' ');
        ASSERT_EQ(ScreenRow(r), want) << "row " << r;
        if (r == WhereY()) {
          ASSERT_EQ(l, f.CurLine) << "the cursor's row";
        }
        if (l) l = l->next;
      }
      ExpectWindowOf(text);
    };
    // The window from a line near the end of memory: the rows below are blank
    // until Down pages forward.
    const std::string target = std::to_string(f.LastLine->number - 3);
    HeadlessKeys({'L'});
    HeadlessType(target);
    HeadlessKeys({Key::Enter});
    GoToLineCommand();
    PaintActiveWindow();
    for (int i = 0; i < 300; ++i) {
      CursorDown();
      expectRowsShowMemory();
    }
    // PgUp with the cursor on the window's last row but one.
    WindowBottom();
    for (int i = 0; i < 40; ++i) {
      PageUp();
      expectRowsShowMemory();
    }
    ReleaseFiller();
  }
}

}  // namespace

// A text larger than memory saves in the line ends of its file, with the
// lines that were not edited as the file had them, also after its lines have
// been through memory and the overflow file has been rewritten.
TEST_F(PagingTest, ATextLargerThanMemorySavesInItsOwnLineEndsAndBytes) {
  Settings.Compression = true;
  std::vector<std::string> text = Numbered(900);
  for (int i = 0; i < 900; i += 7) text[static_cast<size_t>(i)] += "\ttab  \t x   ";
  std::string bytes;
  for (const std::string& l : text) bytes += l + "\n";
  WriteFile("big.txt", bytes);
  LeaveRoomFor(150);
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  FileState& f = Ed.Active;
  ASSERT_GT(f.NextFileLine, 0);
  EXPECT_EQ(f.Ends, LineEnds::Lf);
  EXPECT_EQ(SaveUnderOwnName(), SaveOutcome::Saved);
  EXPECT_EQ(Bytes("BIG.TXT"), bytes);

  // One line edited, then paged past (the overflow file is rewritten), and
  // saved: that line alone differs.
  StoreLineText(f.TopLine, "edited   line");
  f.Modified = true;
  while (f.NextFileLine != 0) {
    while (f.LastLine->number != f.CurLine->number + 1) LineDown();
    CursorDown();
  }
  ASSERT_GT(f.LinesBefore, 0);
  EXPECT_EQ(SaveUnderOwnName(), SaveOutcome::Saved);
  std::string want = bytes;
  want.replace(0, text[0].size(), "edited\t line");  // compressed: it was edited
  EXPECT_EQ(Bytes("BIG.TXT"), want);
}

// A mixed file whose lines in memory end in CR LF while most of the file
// ends in LF saves all in LF, and the load says so once.
TEST_F(PagingTest, AMixedTextLargerThanMemorySavesInTheFormOfMostOfItsLines) {
  const std::vector<std::string> text = Numbered(900);
  std::string bytes, want;
  for (size_t i = 0; i < text.size(); ++i) {
    bytes += text[i] + (i < 200 ? "\r\n" : "\n");
    want += text[i] + "\n";
  }
  WriteFile("big.txt", bytes);
  LeaveRoomFor(150);
  static std::vector<std::string> alerts;
  alerts.clear();
  HeadlessOnDry([] {
    alerts.push_back(ScreenRow(8));  // the warning box's text row
    HeadlessKeys({Key::Esc});
    return true;
  });
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  HeadlessOnDry(nullptr);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("Mixed line ends -- saving with LF!"), std::string::npos) << alerts[0];
  ASSERT_GT(Ed.Active.NextFileLine, 0);
  EXPECT_EQ(Ed.Active.Ends, LineEnds::Lf);
  EXPECT_EQ(SaveUnderOwnName(), SaveOutcome::Saved);
  EXPECT_EQ(Bytes("BIG.TXT"), want);
}
