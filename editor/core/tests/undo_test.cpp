// Undo and redo: each kind of change taken back and given again, the steps
// a person thinks of as one, the messages, Modified across undo and save,
// two texts with their own histories, and the history beyond 1 MB in the
// undo file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/dosname.h"
#include "common/keyboard.h"
#include "common/platform.h"
#include "common/testing/headless.h"
#include "editor/core/commands.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/core/undo.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/files/tests/files_fixture.h"

namespace {

class UndoTest : public FilesTest {
 protected:
  // The text made as a load makes it, the cursor on line `line`, column `col`.
  void Start(const std::vector<std::string>& lines, int line = 1, int col = 1) {
    MakeText(lines);
    TextOpened(Ed.Active);
    PaintActiveWindow();
    Place(1, line, col, 1);
  }
  void Type(const std::string& s) {
    std::vector<KeyCode> k;
    for (unsigned char c : s) k.push_back(c);
    Keys(k);
  }
};

struct KindCase {
  const char* name;
  int line, col;                     // the cursor
  int markFrom, markFromCol, markTo, markToCol;  // a block, when markFrom > 0
  std::vector<KeyCode> keys;
  std::string paste;                 // a paste after the keys, when not empty
  std::vector<std::string> changed;  // the text after the keys; empty: only "not the original"
};

std::vector<KeyCode> K(const std::string& s) {
  std::vector<KeyCode> k;
  for (unsigned char c : s) k.push_back(c);
  return k;
}

TEST_F(UndoTest, EachKindOfChangeIsOneStepThatUndoTakesBackAndRedoGivesAgain) {
  const std::vector<std::string> original = {"alpha beta", "  gamma", "delta"};
  const KindCase cases[] = {
      {"typing", 1, 1, 0, 0, 0, 0, K("xy"), "", {"xyalpha beta", "  gamma", "delta"}},
      {"overwrite", 1, 1, 0, 0, 0, 0, {Key::Ins, 'x', 'y'}, "", {"xypha beta", "  gamma", "delta"}},
      {"backspace", 1, 3, 0, 0, 0, 0, {Key::Backspace}, "", {"apha beta", "  gamma", "delta"}},
      {"del", 1, 1, 0, 0, 0, 0, {Key::Del}, "", {"lpha beta", "  gamma", "delta"}},
      {"enter with auto-indent", 2, 5, 0, 0, 0, 0, {Key::Enter}, "", {"alpha beta", "  ga", "  mma", "delta"}},
      {"join by del", 1, 11, 0, 0, 0, 0, {Key::Del}, "", {"alpha beta  gamma", "delta"}},
      {"ctrl-x", 1, 6, 0, 0, 0, 0, {Key::CtrlX}, "", {"alpha", "  gamma", "delta"}},
      {"ctrl-y", 1, 1, 0, 0, 0, 0, {Key::CtrlY}, "", {"  gamma", "delta"}},
      {"ctrl-y of the last line", 3, 1, 0, 0, 0, 0, {Key::CtrlY}, "", {"alpha beta", "  gamma"}},
      {"block copy", 3, 1, 1, 1, 1, 5, {Key::F9, 'C'}, "", {"alpha beta", "  gamma", "alphadelta"}},
      {"block move", 3, 1, 1, 1, 1, 5, {Key::F9, 'M'}, "", {" beta", "  gamma", "alphadelta"}},
      {"block move of lines", 3, 1, 1, 1, 2, 7, {Key::F9, 'M'}, "", {}},
      {"block delete", 3, 1, 1, 1, 2, 7, {Key::F9, 'D'}, "", {"delta"}},
      {"block shift", 1, 1, 1, 1, 3, 5, {Key::F9, Key::Right, Key::Right, Key::CtrlL}, "", {}},
      {"paste", 1, 6, 0, 0, 0, 0, {}, "one\ntwo", {"alphaone", "two beta", "  gamma", "delta"}},
      {"replace", 1, 1, 0, 0, 0, 0,
       {Key::F8, 'R', 'b', 'e', 't', 'a', Key::Enter, Key::Backspace, Key::Enter, 'B', 'E', 'T', 'A', Key::Enter}, "",
       {"alpha BETA", "  gamma", "delta"}},
      {"replace-all", 1, 1, 0, 0, 0, 0, {Key::F8, 'R', 'a', Key::Enter, Key::Backspace, 'A', 'G', Key::Enter, 'o', Key::Enter},
       "", {"olpho beto", "  gommo", "delto"}},
      {"upper case", 1, 1, 0, 0, 0, 0, {Key::AltA, 'U'}, "", {"ALPHA BETA", "  GAMMA", "DELTA"}},
      {"column delete", 1, 1, 0, 0, 0, 0, {Key::AltA, 'D'}, "", {"lpha beta", " gamma", "elta"}},
      {"byte editor", 1, 1, 0, 0, 0, 0, {Key::CtrlF7, '6', '5', Key::Enter, Key::Esc}, "", {"Aalpha beta", "  gamma", "delta"}},
      {"draw mode", 2, 1, 0, 0, 0, 0, {Key::CtrlF7, Key::F3, Key::F3, Key::Right, Key::Right, Key::Down, Key::Esc}, "", {}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Start(original, c.line, c.col);
    if (c.markFrom > 0) Mark(c.markFrom, c.markFromCol, c.markTo, c.markToCol);
    Keys(c.keys);
    if (!c.paste.empty()) {
      QueuePaste(PastedText{c.paste, false});
      MainLoopStep();
    }
    const std::vector<std::string> changed = Texts();
    if (c.changed.empty())
      EXPECT_NE(changed, original);
    else
      EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(UndoSteps(), 1);
    Keys({Key::CtrlZ});
    EXPECT_EQ(Texts(), original);
    EXPECT_FALSE(Ed.Active.Modified);
    EXPECT_EQ(UndoSteps(), 0);
    Keys({Key::CtrlR});
    EXPECT_EQ(Texts(), changed);
    EXPECT_TRUE(Ed.Active.Modified);
  }
}

TEST_F(UndoTest, TypingInOneLineIsOneStepUntilAnotherCommandOrMove) {
  Start({"text"});
  Type("abc");
  EXPECT_EQ(UndoSteps(), 1);
  Keys({Key::Left});
  Type("d");  // a move ends the run
  Keys({Key::Enter});
  Type("ef");
  EXPECT_EQ(UndoSteps(), 4);
  Keys({Key::CtrlZ});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"abd", "ctext"}));
  Keys({Key::CtrlZ});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"abdctext"}));
  Keys({Key::CtrlZ});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"abctext"}));
  Keys({Key::CtrlZ});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"text"}));
  // A pause ends a run of typing too.
  Type("p");
  Delay(2500);
  Type("q");
  EXPECT_EQ(UndoSteps(), 2);
  Keys({Key::CtrlZ, Key::CtrlZ});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"text"}));
  // A new change drops what was undone.
  Type("z");
  CaptureMessages();
  const int beeps = HeadlessBeeps();
  Keys({Key::CtrlR});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ztext"}));
  EXPECT_GT(HeadlessBeeps(), beeps);
}

TEST_F(UndoTest, CharactersPastAsciiTypedAfterACommandAreAStepOfTheirOwn) {
  Start({"abc", "def"});
  Ed.Active.Form = TextForm::Utf8;
  // é comes as its PC character's key, 中 as a key of its own; both are
  // typing, which a line delete before them does not take in.
  Keys({Key::CtrlY, 130, CodePointKey(U'中'), 'x'});
  ASSERT_EQ(Texts(), (std::vector<std::string>{"\x80\x81xdef"}));
  Keys({Key::CtrlZ});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"def"}));
  Keys({Key::CtrlZ});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "def"}));
}

TEST_F(UndoTest, MessagesSayWhatWasUndoneAndTheStartOfTheHistoryBeeps) {
  Start({"text"});
  CaptureMessages();
  int beeps = HeadlessBeeps();
  Keys({Key::CtrlZ});
  ASSERT_FALSE(RowsAtDelay.empty());
  EXPECT_EQ(RowsAtDelay.back().substr(0, 15), "Nothing to undo");
  EXPECT_GT(HeadlessBeeps(), beeps);
  Type("ab");
  Keys({Key::CtrlY});
  RowsAtDelay.clear();
  beeps = HeadlessBeeps();
  Keys({Key::CtrlZ});
  ASSERT_FALSE(RowsAtDelay.empty());
  EXPECT_EQ(RowsAtDelay.back().substr(0, 19), "Undone: line delete");
  Keys({Key::CtrlZ});
  EXPECT_EQ(RowsAtDelay.back().substr(0, 14), "Undone: typing");
  Keys({Key::CtrlR});
  EXPECT_EQ(RowsAtDelay.back().substr(0, 14), "Redone: typing");
  EXPECT_EQ(HeadlessBeeps(), beeps);
  // The cursor stands where the change was.
  EXPECT_EQ(Ed.Active.CurLine, FirstLine(Ed.Active.TopLine));
}

// Row 25 as it stood at each message's pause.
std::vector<std::string> StatusAtDelay;
void CaptureStatusDelay(int ms) {
  StatusAtDelay.push_back(ScreenRow(25));
  HeadlessPresenter().delay(ms);
}

TEST_F(UndoTest, ThePositionStaysShownWhileTheMessageStands) {
  Start({"first", "second"}, 2, 1);
  capture.delay = CaptureStatusDelay;
  CaptureMessages();
  Type("ab");
  for (KeyCode k : {Key::CtrlZ, Key::CtrlR}) {
    StatusAtDelay.clear();
    Keys({k});
    ASSERT_FALSE(StatusAtDelay.empty());
    // What the main loop shows once the message gives way.
    ShowPosition(Ed.Active);
    const std::string after = ScreenRow(25).substr(49, 28);
    EXPECT_EQ(after.substr(0, 19), "Tos=1   Cp=2   Col=");
    EXPECT_EQ(StatusAtDelay.back().substr(49, 28), after) << "key " << k;
  }
}

TEST_F(UndoTest, ModifiedFollowsTheTextAcrossUndoAndSave) {
  WriteFile("a.txt", "one\ntwo\n");
  ASSERT_TRUE(LoadFromCommandLine("a.txt"));
  Type("x");
  EXPECT_TRUE(Ed.Active.Modified);
  Keys({Key::CtrlZ});
  EXPECT_FALSE(Ed.Active.Modified);  // back to the text as loaded
  Keys({Key::CtrlR});
  EXPECT_TRUE(Ed.Active.Modified);
  Keys({Key::F3, Key::Enter});  // saved with the x
  EXPECT_FALSE(Ed.Active.Modified);
  EXPECT_EQ(UndoSteps(), 1);  // saving keeps the history
  Keys({Key::CtrlZ});
  EXPECT_TRUE(Ed.Active.Modified);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"one", "two"}));
  Keys({Key::CtrlR});
  EXPECT_FALSE(Ed.Active.Modified);
  // Undo never touches the file on disk.
  Keys({Key::CtrlZ});
  std::ifstream in(HostPath("A.TXT"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "xone\ntwo\n");
}

// Lines that undo or redo give back keep how their file or paste had them:
// an unedited line is saved with the bytes it was read with, a pasted tab
// stays a tab. Each case changes the file, undoes (and redoes), edits
// another line and saves.
struct MarksCase {
  const char* name;
  std::string file;
  int line, col;          // the cursor
  int markTo, markToCol;  // a block from line 1, column 1, when markTo > 0
  std::string paste;      // pasted first, when not empty
  std::vector<KeyCode> keys;
  int editLine;           // Z typed at its start
  std::string saved;
};

TEST_F(UndoTest, LinesGivenBackKeepTheBytesTheyWereReadOrPastedWith) {
  const std::string dos = "first\r\na        b\r\nthird\r\n";
  const MarksCase cases[] = {
      {"pasted tab, undone and redone", "one\n", 1, 1, 0, 0, "x\ty", {Key::CtrlZ, Key::CtrlR}, 0, "x\tyone\n"},
      {"two-line paste with a tab, undone and redone", "one\n", 1, 1, 0, 0, "p1\nq\tr", {Key::CtrlZ, Key::CtrlR}, 0,
       "p1\nq\trone\n"},
      {"ctrl-y undone, dos", dos, 2, 1, 0, 0, "", {Key::CtrlY, Key::CtrlZ}, 3, "first\r\na        b\r\nZthird\r\n"},
      {"ctrl-y undone, redone, undone, dos", dos, 2, 1, 0, 0, "", {Key::CtrlY, Key::CtrlZ, Key::CtrlR, Key::CtrlZ}, 3,
       "first\r\na        b\r\nZthird\r\n"},
      {"ctrl-y of a tab line undone", "x\n\ta        b\nend\n", 2, 1, 0, 0, "", {Key::CtrlY, Key::CtrlZ}, 1,
       "Zx\n\ta        b\nend\n"},
      {"ctrl-y of the first line undone", "\ta        b\nend\n", 1, 1, 0, 0, "", {Key::CtrlY, Key::CtrlZ}, 2,
       "\ta        b\nZend\n"},
      {"block delete undone", dos, 3, 1, 2, 10, "", {Key::F9, 'D', Key::CtrlZ}, 3,
       "first\r\na        b\r\nZthird\r\n"},
      {"join undone", dos, 1, 6, 0, 0, "", {Key::Del, Key::CtrlZ}, 3, "first\r\na        b\r\nZthird\r\n"},
      // A redo gives the joined line as the join made it.
      {"join of a tab line", "x\n\ta        b\nend\n", 1, 2, 0, 0, "", {Key::Del}, 2, "x\t a\t  b\nZend\n"},
      {"join of a tab line undone and redone", "x\n\ta        b\nend\n", 1, 2, 0, 0, "",
       {Key::Del, Key::CtrlZ, Key::CtrlR}, 2, "x\t a\t  b\nZend\n"},
      {"pasted tab (no undo)", "one\n", 1, 1, 0, 0, "x\ty", {}, 0, "x\tyone\n"},
  };
  for (const MarksCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    WriteFile("m.txt", c.file);
    ASSERT_TRUE(LoadFromCommandLine("m.txt"));
    Place(1, c.line, c.col, 1);
    if (c.markTo > 0) Mark(1, 1, c.markTo, c.markToCol);
    if (!c.paste.empty()) {
      QueuePaste(PastedText{c.paste, false});
      MainLoopStep();
    }
    Keys(c.keys);
    if (c.editLine > 0) {
      Place(1, c.editLine, 1, 1);
      Type("Z");
    }
    Keys({Key::F3, Key::Enter});
    std::ifstream in(HostPath("M.TXT"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.saved);
  }
}

TEST_F(UndoTest, EachOfTwoTextsHasItsOwnHistoryAndClosingEndsIt) {
  WriteFile("a.txt", "first\n");
  WriteFile("b.txt", "second\n");
  ASSERT_TRUE(LoadFromCommandLine("a.txt"));
  Type("x");
  Keys({Key::F5, 'b', '.', 't', 'x', 't', Key::Enter});
  ASSERT_EQ(Ed.Other.FileName, "A.TXT");
  Type("yy");
  Keys({Key::CtrlZ});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"second"}));
  Keys({Key::CtrlZ});  // nothing more in this text's history
  EXPECT_EQ(Texts(), (std::vector<std::string>{"second"}));
  Keys({Key::F5});  // the first text keeps its own
  EXPECT_EQ(Texts(), (std::vector<std::string>{"xfirst"}));
  EXPECT_EQ(UndoSteps(), 1);
  Keys({Key::F5, Key::CtrlR});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"yysecond"}));
  // F4 closes it (its changes given up with N); the first text is active again.
  Keys({Key::F4, 'N'});
  EXPECT_EQ(Ed.Active.FileName, "A.TXT");
  Keys({Key::CtrlZ});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"first"}));
  // F2 loading the second file again gives it a fresh history.
  Keys({Key::F2, 'b', '.', 't', 'x', 't', Key::Enter});
  ASSERT_EQ(Ed.Active.FileName, "B.TXT");
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_EQ(RedoSteps(), 0);
}

TEST_F(UndoTest, HistoryBeyondAMegabyteGoesToTheUndoFileAndComesBack) {
  std::vector<std::string> lines;
  for (int i = 0; i < 80; ++i) lines.push_back(std::string(78, static_cast<char>('a' + i % 26)) + std::to_string(i % 10));
  Start(lines);
  // Each conversion records every line twice (removed and inserted).
  const int steps = 100;
  for (int i = 0; i < steps; ++i) Keys({Key::AltA, static_cast<KeyCode>(i % 2 ? 'L' : 'U')});
  ASSERT_EQ(UndoSteps(), steps);
  const std::string name = UndoFileName();
  ASSERT_FALSE(name.empty()) << "no undo file after " << steps << " conversions";
  struct stat st{};
  ASSERT_EQ(stat(HostPath(name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_GT(st.st_size, 512 * 1024);
  for (int i = 0; i < steps; ++i) Keys({Key::CtrlZ});
  EXPECT_EQ(Texts(), lines);
  EXPECT_FALSE(Ed.Active.Modified);
  for (int i = 0; i < steps; ++i) Keys({Key::CtrlR});
  EXPECT_EQ(Texts()[0], std::string(78, 'a') + "0");  // the last conversion was to lower case

  // An undo file that cannot be read back: the undo that needs it says so
  // and leaves the text as it was.
  std::filesystem::resize_file(HostPath(name), 0);
  CaptureMessages();
  int undone = 0;
  std::vector<std::string> before;
  for (; undone < steps; ++undone) {
    before = Texts();
    const int left = UndoSteps();
    RowsAtDelay.clear();
    Keys({Key::CtrlZ});
    if (UndoSteps() == left) break;
  }
  ASSERT_LT(undone, steps) << "every step was still in memory";
  EXPECT_EQ(Texts(), before);
  ASSERT_FALSE(RowsAtDelay.empty());
  EXPECT_EQ(RowsAtDelay.back().substr(0, 23), "Undo not possible here!");
  // The reset (as every way out) deletes it.
  const std::string host = HostPath(name);
  ResetUndo();
  EXPECT_FALSE(std::filesystem::exists(host));
}

}  // namespace

namespace {

std::string FileBytes(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A replace-all through the overflow file is one step: undone in one pass of
// the overflow file, the saved text is the loaded one byte for byte; redone,
// it is the text the replace-all saved.
TEST_F(UndoTest, AReplaceAllThroughTheOverflowFileIsUndoneAndRedoneWhole) {
  Settings.UseOverflow = true;
  Settings.Compression = false;
  std::string original;
  for (int i = 1; i <= 3000; ++i) original += "line " + std::to_string(i) + " of a text, a bit longer than memory\r\n";
  WriteFile("big.txt", original);
  LeaveFree(150 * static_cast<uint32_t>(Ed.LineRecSize));
  HeadlessOnDry([] { return false; });
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  ASSERT_NE(Ed.Active.NextFileLine, 0) << "the text fits into memory";
  Keys({Key::F8, 'R', 'a', Key::Enter, Key::Backspace, 'A', 'G', Key::Enter, 'b', 'b', Key::Enter});
  ASSERT_EQ(UndoSteps(), 1);
  Keys({Key::F3, Key::Enter});
  const std::string replaced = FileBytes(HostPath("BIG.TXT"));
  ASSERT_NE(replaced.find("of bb text, bb bit"), std::string::npos);
  ASSERT_EQ(replaced.find("a"), std::string::npos);
  Keys({Key::CtrlZ});
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_TRUE(Ed.Active.Modified);  // the file holds the replace-all now
  Keys({Key::F3, Key::Enter});
  EXPECT_EQ(FileBytes(HostPath("BIG.TXT")), original);
  Keys({Key::CtrlR});
  EXPECT_EQ(RedoSteps(), 0);
  Keys({Key::F3, Key::Enter});
  EXPECT_EQ(FileBytes(HostPath("BIG.TXT")), replaced);
  DeleteOverflowFiles();
}

// Paging, the other text taking memory, may leave the line a step removes
// alone in memory, the rest of the text in the overflow file: the removal
// brings in the lines around it instead of refusing.
TEST_F(UndoTest, ALineAloneInMemoryIsRemovedWithTheLinesAroundItBroughtIn) {
  UseOverflowStore();
  Settings.Compression = false;
  std::string original, shortened;
  for (int i = 1; i <= 3000; ++i) {
    original += "line " + std::to_string(i) + " of a text, a bit longer than memory\r\n";
    if (i == 2999) shortened = original;
  }
  WriteFile("big.txt", original);
  LeaveRoomFor(150);
  HeadlessOnDry([] { return false; });
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  FileState& f = Ed.Active;
  ASSERT_NE(f.NextFileLine, 0) << "the text fits into memory";
  ASSERT_NE(PageToTextLine(3000), nullptr);
  Place(3000 - f.LinesBefore, f.Win.Top, 1, 1);
  Keys({Key::CtrlY, Key::CtrlZ});  // the last line deleted and given back
  ASSERT_EQ(RedoSteps(), 1);
  // Memory holds the last line only.
  Settings.WorkSpace = 0;
  Place(f.LastLine->number, f.Win.Top, 1, 1);
  ASSERT_TRUE(DropLines(f.LastLine->number - 1));
  ASSERT_EQ(f.LastLine->number, 1);
  ASSERT_EQ(f.LinesBefore, 2999);
  Settings.WorkSpace = 50;
  Keys({Key::CtrlR});
  EXPECT_EQ(RedoSteps(), 0) << ScreenRow(25);
  Keys({Key::F3, Key::Enter});
  EXPECT_EQ(FileBytes(HostPath("BIG.TXT")), shortened);
  Keys({Key::CtrlZ});
  EXPECT_EQ(UndoSteps(), 0);
  Keys({Key::F3, Key::Enter});
  EXPECT_EQ(FileBytes(HostPath("BIG.TXT")), original);
  DeleteOverflowFiles();
}

// One step larger than the history may hold in memory (every line of a text
// larger than memory changed at both its ends): it streams to the undo file
// while it is made and comes back from there.
TEST_F(UndoTest, AStepLargerThanTheMemoryOfTheHistoryStreamsToTheUndoFile) {
  Settings.UseOverflow = true;
  Settings.Compression = false;
  std::string original;
  for (int i = 1; i <= 8000; ++i) original += "a" + std::string(100, static_cast<char>('c' + i % 20)) + "a\r\n";
  WriteFile("wide.txt", original);
  LeaveFree(150 * static_cast<uint32_t>(Ed.LineRecSize));
  HeadlessOnDry([] { return false; });
  ASSERT_TRUE(LoadFromCommandLine("wide.txt"));
  Keys({Key::F8, 'R', 'a', Key::Enter, Key::Backspace, 'A', 'G', Key::Enter, 'b', Key::Enter});
  ASSERT_EQ(UndoSteps(), 1);
  EXPECT_FALSE(UndoFileName().empty());
  EXPECT_LE(UndoBytesInMemory(), size_t{1} << 20);
  Keys({Key::CtrlZ});
  EXPECT_EQ(UndoSteps(), 0);
  Keys({Key::F3, Key::Enter});
  EXPECT_EQ(FileBytes(HostPath("WIDE.TXT")), original);
  DeleteOverflowFiles();
}

}  // namespace
