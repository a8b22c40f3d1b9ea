// Tabs that survive the commands that put lines together. Lines that the
// block commands copy or move keep the bytes they were read with: their
// tabs, their blanks, their trailing blanks, saved exactly as in the file
// they came from, in one text, between two texts, through the overflow file
// of a text larger than memory, and after undo and redo. A replace-all
// through the lines after memory keeps the tabs away from what it replaced,
// as the replace in memory does, and its undo gives the lines back as read.
// A DOS text (CR LF) keeps its own rules: its copies and replaced lines are
// compressed as new lines are.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/keyboard.h"
#include "common/testing/headless.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/core/view.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/files/tests/files_fixture.h"

namespace {

// A text of the table: its lines as the file has them, and the line end.
struct TabText {
  const char* name;
  std::vector<std::string> lines;
  std::string end;
};

// Lines 2 and 3 of each text are the block; each holds something the rules
// for blanks would write otherwise (a tab of one blank, blanks ending on a
// tab stop, blanks before a tab in its cell, trailing blanks or a trailing
// tab); line 4 is the line the block's end is marked on.
const TabText TabTexts[] = {
    {"LF with tabs", {"first", "one\ttwo", "\tindented  ", "seven77\tx"}, "\n"},
    {"a Makefile", {"all: prog", "CFLAGS  = -O2", "\t$(CC) -o prog main.o", "install\tcp prog /usr/bin"}, "\n"},
    {"mixed tabs and blanks", {"top", "    \tfour, then a tab", "  a     b", "end\t"}, "\n"},
    {"UTF-8 with tabs", {"first", "gr\xC3\xBC\xC3\x9F""e\tdir", "\t\xC3\xA7""a va  ", "caf\xC3\xA9""77\tx"}, "\n"},
};

std::string Bytes(const std::vector<std::string>& lines, const std::string& end) {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

// The lines of t in the order given (1-based).
std::string Arranged(const TabText& t, const std::vector<int>& order) {
  std::vector<std::string> lines;
  for (int i : order) lines.push_back(t.lines[static_cast<size_t>(i - 1)]);
  return Bytes(lines, t.end);
}

// The answers to the prompts of F8 R, each typed once its prompt stands on
// the message row (a search that pages drops the keys typed ahead).
std::vector<std::pair<std::string, std::string>> Prompts;
bool AnswerPrompt() {
  if (Prompts.empty() || ScreenRow(24).rfind(Prompts.front().first, 0) != 0) return false;
  HeadlessType(Prompts.front().second);
  HeadlessKeys({Key::Enter});
  Prompts.erase(Prompts.begin());
  return true;
}

class KeptTabsTest : public FilesTest {
 protected:
  void TearDown() override {
    HeadlessOnDry(nullptr);
    FreeActiveText();
    DeleteOverflowFiles();
    ReleaseFiller();
    FilesTest::TearDown();
  }


  // The cursor on column col of text line n (paged in when it is not in memory).
  void Cursor(int32_t n, int col) {
    FileState& f = Ed.Active;
    LineRec* l = n > f.LinesBefore && n <= f.LinesBefore + f.LastLine->number ? LineNo(n - f.LinesBefore)
                                                                               : PageToTextLine(n);
    ASSERT_NE(l, nullptr);
    PlaceCursor(Ed.Active, l, col);
    PaintActiveWindow();
    ASSERT_EQ(CurrentColumn(), col);
  }

  // F9 S at column 1 of line from, F9 E at column 1 of line to: the whole
  // lines from .. to - 1.
  void MarkLines(int32_t from, int32_t to) {
    Cursor(from, 1);
    Keys({Key::F9, 'S'});
    Cursor(to, 1);
    Keys({Key::F9, 'E'});
  }

  // F3 under the active text's own name; the bytes of its file.
  std::string Saved(const std::string& hostName) {
    Keys({Key::F3, Key::Enter});
    std::ifstream in(dir_ / hostName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // F8 R: every match of text replaced by `by`, from the start of the text.
  void ReplaceAll(const std::string& text, const std::string& by) {
    Prompts = {{"Find: ", text}, {"Option (C,A,P,G): ", "AG"}, {"Replace With: ", by}};
    HeadlessOnDry(AnswerPrompt);
    Keys({Key::F8, 'R'});
    HeadlessOnDry(nullptr);
    EXPECT_TRUE(Prompts.empty());
  }

  // A second text loaded with F5 (it becomes the active one).
  void LoadSecond(const std::string& name) {
    std::vector<KeyCode> k = {Key::F5};
    for (char c : name) k.push_back(static_cast<unsigned char>(c));
    k.push_back(Key::Enter);
    Keys(k);
  }
};

// What is done to the text after the block of lines 2..3 is marked, and the
// order of the lines it leaves (a DOS text's copies aside).
struct BlockCase {
  const char* name;
  std::vector<KeyCode> keys;  // after the cursor is put on column 1 of line 1
  std::vector<int> order;
};

const BlockCase Cases[] = {
    {"copy", {Key::F9, 'C'}, {2, 3, 1, 2, 3, 4}},
    {"move", {Key::F9, 'M'}, {2, 3, 1, 4}},
    {"copy undone", {Key::F9, 'C', Key::CtrlZ}, {1, 2, 3, 4}},
    {"move undone", {Key::F9, 'M', Key::CtrlZ}, {1, 2, 3, 4}},
    {"copy undone and redone", {Key::F9, 'C', Key::CtrlZ, Key::CtrlR}, {2, 3, 1, 2, 3, 4}},
    {"move undone and redone", {Key::F9, 'M', Key::CtrlZ, Key::CtrlR}, {2, 3, 1, 4}},
    {"delete", {Key::F9, 'D'}, {1, 4}},
};

TEST_F(KeptTabsTest, CopiedAndMovedLinesAreSavedWithTheBytesTheyWereReadWith) {
  for (const TabText& t : TabTexts)
    for (const BlockCase& c : Cases) {
      SCOPED_TRACE(std::string(t.name) + ": " + c.name);
      TearDown();
      SetUp();
      WriteFile("t.txt", Bytes(t.lines, t.end));
      ASSERT_TRUE(LoadFromCommandLine("t.txt"));
      MarkLines(2, 4);
      Cursor(1, 1);
      Keys(c.keys);
      EXPECT_EQ(Saved("t.txt"), Arranged(t, c.order));
    }
}

TEST_F(KeptTabsTest, ADosTextsCopiesFollowItsRulesForBlanks) {
  // As the Parts say: a copied line is a new line, compressed when it is
  // saved; a line the commands did not make is saved as read.
  const std::string dos = "first\r\none\ttwo\r\nCFLAGS  = x  \r\ntail  \r\n";
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    std::string saved;
  } cases[] = {
      {"copy", {Key::F9, 'C'}, "one\ttwo\r\nCFLAGS\t= x\r\nfirst\r\none\ttwo\r\nCFLAGS  = x  \r\ntail  \r\n"},
      {"move", {Key::F9, 'M'}, "one\ttwo\r\nCFLAGS\t= x\r\nfirst\r\ntail\r\n"},
      {"copy undone", {Key::F9, 'C', Key::CtrlZ}, dos},
      {"move undone", {Key::F9, 'M', Key::CtrlZ}, dos},
      {"delete", {Key::F9, 'D'}, "first\r\ntail\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    WriteFile("d.txt", dos);
    ASSERT_TRUE(LoadFromCommandLine("d.txt"));
    MarkLines(2, 4);
    Cursor(1, 1);
    Keys(c.keys);
    EXPECT_EQ(Saved("d.txt"), c.saved);
  }
}

TEST_F(KeptTabsTest, PartsOfLinesKeepTheirTabs) {
  // A block of part of a line copied into another line: the line is edited
  // (its blanks compressed, as the file had a tab), and the tab that came
  // with the copied characters stays a tab, though it is one blank, which
  // compression leaves alone.
  WriteFile("p.txt", "abc\tabcdefg\tend\nx\n");
  ASSERT_TRUE(LoadFromCommandLine("p.txt"));
  Cursor(1, 9);
  Keys({Key::F9, 'S'});
  Cursor(1, 20);
  Keys({Key::F9, 'E'});
  Cursor(2, 9);
  Keys({Key::F9, 'C'});
  EXPECT_EQ(Saved("p.txt"), "abc\tabcdefg\tend\nx\tabcdefg\tend\n");
  Keys({Key::CtrlZ});
  EXPECT_EQ(Saved("p.txt"), "abc\tabcdefg\tend\nx\n");
}

TEST_F(KeptTabsTest, BetweenTwoTexts) {
  for (const TabText& t : TabTexts)
    for (const bool move : {false, true}) {
      SCOPED_TRACE(std::string(t.name) + (move ? ": move" : ": copy"));
      TearDown();
      SetUp();
      WriteFile("a.txt", Bytes(t.lines, t.end));
      WriteFile("b.txt", Bytes(t.lines, t.end));
      ASSERT_TRUE(LoadFromCommandLine("a.txt"));
      ASSERT_NO_FATAL_FAILURE(LoadSecond("b.txt"));
      ASSERT_EQ(Ed.Active.FileName, "B.TXT");
      MarkLines(2, 4);
      Keys({Key::F5});  // back to a.txt; the block lies in b.txt
      ASSERT_EQ(Ed.Active.FileName, "A.TXT");
      Cursor(1, 1);
      Keys({Key::F9, static_cast<KeyCode>(move ? 'M' : 'C')});
      EXPECT_EQ(Saved("a.txt"), Arranged(t, {2, 3, 1, 2, 3, 4}));
      Keys({Key::CtrlZ});
      EXPECT_EQ(Saved("a.txt"), Arranged(t, {1, 2, 3, 4}));
      Keys({Key::F5});
      EXPECT_EQ(Saved("b.txt"), Arranged(t, move ? std::vector<int>{1, 4} : std::vector<int>{1, 2, 3, 4}));
    }
}

TEST_F(KeptTabsTest, BetweenADosTextAndAnotherText) {
  // Lines of a DOS text copied into an LF text keep their bytes there (with
  // LF); lines of an LF text copied into a DOS text are its new lines,
  // compressed by its rules.
  const std::string lf = "top\none\ttwo\nCFLAGS  = x  \nend\n", dos = "top\r\none\ttwo\r\nCFLAGS  = x  \r\nend\r\n";
  const struct {
    const char* name;
    std::string target, source, saved;
  } cases[] = {
      {"DOS into LF", lf, dos, "one\ttwo\nCFLAGS  = x  \ntop\none\ttwo\nCFLAGS  = x  \nend\n"},
      {"LF into DOS", dos, lf, "one\ttwo\r\nCFLAGS\t= x\r\ntop\r\none\ttwo\r\nCFLAGS  = x  \r\nend\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    WriteFile("a.txt", c.target);
    WriteFile("b.txt", c.source);
    ASSERT_TRUE(LoadFromCommandLine("a.txt"));
    ASSERT_NO_FATAL_FAILURE(LoadSecond("b.txt"));
    MarkLines(2, 4);
    Keys({Key::F5});
    Cursor(1, 1);
    Keys({Key::F9, 'C'});
    EXPECT_EQ(Saved("a.txt"), c.saved);
  }
}

TEST_F(KeptTabsTest, IntoAndOutOfATextLargerThanMemory) {
  // The copies go out to the overflow file when the text pages, and come
  // back from it; the text's lines after memory keep theirs too.
  UseOverflowStore();
  for (const TabText& t : TabTexts) {
    SCOPED_TRACE(t.name);
    TearDown();
    SetUp();
    UseOverflowStore();
    std::vector<std::string> lines = t.lines;
    for (int i = 0; i < 600; ++i) lines.push_back("filler\t" + std::to_string(i) + "  ");
    WriteFile("big.txt", Bytes(lines, t.end));
    ASSERT_NO_FATAL_FAILURE(LeaveRoomFor(150));
    ASSERT_TRUE(LoadFromCommandLine("big.txt"));
    ASSERT_GT(Ed.Active.NextFileLine, 0) << "the text must not fit into memory";
    MakeRoom(Settings.WorkSpace, WhichFile::Active);  // as Enter makes room for a line
    MarkLines(2, 4);
    Cursor(1, 1);
    Keys({Key::F9, 'C'});
    ClearBlock();  // (a marked block would ask before it leaves memory)
    // To the end of the text and back: memory is written to the overflow file.
    Cursor(static_cast<int32_t>(lines.size()) + 2, 1);
    ASSERT_GT(Ed.Active.LinesBefore, 0);
    Cursor(1, 1);
    std::vector<std::string> want = {t.lines[1], t.lines[2]};
    want.insert(want.end(), lines.begin(), lines.end());
    EXPECT_EQ(Saved("big.txt"), Bytes(want, t.end));
    // The copies, read back from the overflow file, copied again, and the
    // text paged once more.
    MarkLines(1, 3);
    Cursor(5, 1);
    Keys({Key::F9, 'C'});
    ClearBlock();
    want.insert(want.begin() + 4, {t.lines[1], t.lines[2]});
    Cursor(static_cast<int32_t>(want.size()), 1);
    EXPECT_EQ(Saved("big.txt"), Bytes(want, t.end));
    Keys({Key::CtrlZ});
    want.erase(want.begin() + 4, want.begin() + 6);
    EXPECT_EQ(Saved("big.txt"), Bytes(want, t.end));
  }
}

TEST_F(KeptTabsTest, AReplaceAllBeyondMemoryKeepsTheTabsAwayFromTheReplacedText) {
  // The lines with tabs stand after memory; each replaced line is an edited
  // line (compressed, as its file had tabs), its tabs kept where blanks
  // alone would not make them: a tab of one blank, one in a quoted stretch,
  // a trailing tab, all tabs with compression off.
  const std::vector<std::string> read = {"install\tcp prog /usr/bin", "\t$(CC) -o prog main.o", "x = 'a\tprog'",
                                         "prog\t", "  prog  \tend"};
  const struct {
    const char* name;
    std::string end;
    bool compression;
    std::vector<std::string> replaced;
  } cases[] = {
      {"LF", "\n", true,
       {"install\tcp PROG /usr/bin", "\t$(CC) -o PROG main.o", "x = 'a\tPROG'", "PROG\t", "  PROG\t\tend"}},
      {"LF, compression off", "\n", false,
       {"install\tcp PROG /usr/bin", "\t$(CC) -o PROG main.o", "x = 'a\tPROG'", "PROG\t", "  PROG  \tend"}},
      // As the Parts say: the replaced lines compressed, no tab kept.
      {"DOS", "\r\n", true,
       {"install cp PROG /usr/bin", "\t$(CC) -o PROG main.o", "x = 'a  PROG'", "PROG", "  PROG\t\tend"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UseOverflowStore();
    Settings.Compression = c.compression;
    std::vector<std::string> filler;
    for (int i = 0; i < 500; ++i) filler.push_back("filler " + std::to_string(i));
    // The first match lies in memory: the replace-all goes on after memory in one pass.
    filler[0] = "a prog in memory";
    std::vector<std::string> lines = filler;
    lines.insert(lines.end(), read.begin(), read.end());
    const std::string original = Bytes(lines, c.end);
    WriteFile("big.txt", original);
    ASSERT_NO_FATAL_FAILURE(LeaveRoomFor(150));
    ASSERT_TRUE(LoadFromCommandLine("big.txt"));
    ASSERT_GT(Ed.Active.NextFileLine, 0) << "the text must not fit into memory";
    ASSERT_LT(Ed.Active.NextFileLine, 500) << "the replaced lines must lie after memory";
    ReplaceAll("prog", "PROG");
    EXPECT_TRUE(Ed.Active.OverflowChanged) << "the lines after memory were replaced in one pass";
    std::vector<std::string> want = filler;
    want[0] = "a PROG in memory";
    want.insert(want.end(), c.replaced.begin(), c.replaced.end());
    const std::string replaced = Bytes(want, c.end);
    EXPECT_EQ(Saved("big.txt"), replaced);
    Keys({Key::CtrlZ});
    EXPECT_EQ(Saved("big.txt"), original);
    Keys({Key::CtrlR});
    EXPECT_EQ(Saved("big.txt"), replaced);
    // Undone again after the lines came into memory: as they were read too.
    Cursor(static_cast<int32_t>(lines.size()), 1);
    Keys({Key::CtrlZ});
    EXPECT_EQ(Saved("big.txt"), original);
  }
}

}  // namespace
