// The block commands through F9: copy, move and delete as exact texts with
// the new block's ends, the refusal inside the block, the shift loop, a block
// of the other file, and memory running out part-way.
#include <string>
#include <vector>

#include "common/testing/headless.h"
#include "common/keyboard.h"
#include "common/platform.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/editing.h"
#include "editor/text/line_store.h"
#include "editor/core/movement.h"
#include "editor/core/tests/editor_fixture.h"

namespace {

// n must not be negative: the cast would turn it into an enormous length.
std::string Rep(int n, char c) { return std::string(static_cast<size_t>(n), c); }

// A block by line numbers and columns; line 0 = no line.
struct Ends {
  // Columns count from 1 and both ends belong to the block: {1, 2, 1, 3} on "abcd" holds "bc". An
  // eCol of 0 means that the block takes no character of its last line, only the line break before
  // it.
  int sLine, sCol, eLine, eCol;
  bool marked;
};

}  // namespace

// The fixture writes text, block and cursor straight into the editor's state and then drives the
// commands by keys through the main loop, so a case starts from an exact position but runs as it
// does for a user. The cases of a table share one fixture object, which is why SetUp and TearDown
// are also called by hand between them.
class BlocksTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    CaptureMessages();
  }
  void TearDown() override {
    // The filler records are in no text, so they have to be given back here. The list is emptied
    // too, as TearDown runs again on the same object, by hand between cases and by the test
    // framework at the end: old pointers left in it would be freed twice.
    for (LineRec* l : filler_) FreeLineRec(l);
    filler_.clear();
    EditorTest::TearDown();
  }

  // The cursor on a text column of a line; the window shows the text from line 1.
  void At(int line, int col) {
    Ed.Active.TopLine = FirstLine(Ed.Active.TopLine);
    Ed.Active.CurLine = LineNo(line);
    ASSERT_NE(Ed.Active.CurLine, nullptr);
    const int width = Ed.Active.Win.Right - Ed.Active.Win.Left;
    // A column beyond the window's width is scrolled to the right edge: with LeftCol = col - width
    // + 1 the x below comes to Left + width, which is Right. For column 101 and a width of 80,
    // LeftCol is 22 and x is Left + 80.
    SetLeftCol(Ed.Active, col > width ? col - width + 1 : 1);
    GotoXY(Ed.Active.Win.Left + col - Ed.Active.LeftCol + 1, Ed.Active.Win.Top + line - 1);
    // Only the screen cursor and LeftCol were set, so the editor's own reading of the text column
    // has to agree before the case means anything.
    ASSERT_EQ(CurrentColumn(), col);
  }
  // One case of a table from a fresh start: its text, insert mode, block and
  // cursor.
  void StartCase(const std::vector<std::string>& text, bool insert, const Ends& block, int line, int col) {
    // The order counts: the old case goes first, with any filler records it took, and the text
    // must stand before Mark and At, which look up its lines by number.
    TearDown();
    SetUp();
    MakeText(text);
    Ed.Active.InsertMode = insert;
    Mark(block);
    At(line, col);
  }
  void Mark(const Ends& b) {
    // The qualified name is needed, as this Mark hides the one of the base class.
    EditorTest::Mark(b.sLine, b.sCol, b.eLine, b.eCol);
    // Set after the ends, so that a case can have both ends in place and still no marked block.
    Ed.Active.BlockMarked = b.marked;
    // Each end also names its file. Both get the active file's name here; the tests with a block
    // of the other file set the ends and names by hand instead.
    Ed.BlockStartFile = Ed.BlockEndFile = Ed.Active.FileName;
  }
  Ends Block() {
    // A missing line becomes number 0, so a block that is gone can be read without following a
    // null pointer.
    return {Ed.BlockStart ? Ed.BlockStart->number : 0, Ed.BlockStartCol, Ed.BlockEnd ? Ed.BlockEnd->number : 0,
            Ed.BlockEndCol, Ed.Active.BlockMarked};
  }
  void ExpectBlock(const Ends& want) {
    Ends got = Block();
    EXPECT_EQ(got.marked, want.marked);
    // Without a marked block the ends are not part of what is expected, so the zeros in such rows
    // are never compared.
    if (!want.marked) return;
    EXPECT_EQ(got.sLine, want.sLine);
    EXPECT_EQ(got.sCol, want.sCol);
    EXPECT_EQ(got.eLine, want.eLine);
    EXPECT_EQ(got.eCol, want.eCol);
  }
  void Run(std::initializer_list<KeyCode> keys) {
    // One step can take several keys, as F9 reads its option itself, so the loop goes by the keys
    // left and not by a count of steps. The script must hold each key the command asks for,
    // including the Esc that closes an alert.
    HeadlessKeys(keys);
    while (HeadlessKeysLeft() > 0) MainLoopStep();
  }
  // The chain must be whole after every command: links both ways, numbers
  // from 1, LastLine at its end, TopLine and CurLine in it.
  void ExpectChainSound() {
    FileState& f = Ed.Active;
    LineRec* first = FirstLine(f.TopLine);
    int n = 0;
    bool top = false, cur = false;
    for (LineRec* l = first; l; l = l->next) {
      // Counting along with the walk also checks that the first line has number 1 and that the
      // lines behind an insertion or a delete were renumbered.
      EXPECT_EQ(l->number, ++n);
      if (l->next) {
        EXPECT_EQ(l->next->prev, l);
      } else {
        EXPECT_EQ(l, f.LastLine);
      }
      top = top || l == f.TopLine;
      // CurLine is only compared, not followed, so one left on a freed line fails the check after
      // the loop instead of being read.
      cur = cur || l == f.CurLine;
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(cur);
    if (Ed.Active.BlockMarked) {
      EXPECT_TRUE(LineInChain(first, Ed.BlockStart));
      EXPECT_TRUE(LineInChain(first, Ed.BlockEnd));
    }
  }
  // Takes every line record the heap has and gives back k of them.
  void LeaveRoomFor(int k) {
    while (LineRec* l = NewLineRec()) filler_.push_back(l);
    // The text must be made before this is called, as no record is left for it afterwards. If the
    // heap gave fewer than k records, all of them go back and the loop ends early.
    for (int i = 0; i < k && !filler_.empty(); ++i) {
      FreeLineRec(filler_.back());
      filler_.pop_back();
    }
  }

 private:
  // Line records held only to make the heap look full. They are in no chain and stay owned by the
  // fixture until LeaveRoomFor or TearDown frees them.
  std::vector<LineRec*> filler_;
};

namespace {

// One row of the table: the state before, the option key that follows F9, and the exact text and
// block wanted after it. With insert false the copied characters replace those at the cursor.
struct CommandCase {
  const char* name;
  std::vector<std::string> text;
  bool insert;
  Ends before;
  int line, col;  // the cursor
  KeyCode option;
  std::vector<std::string> want;
  Ends after;
};

}  // namespace

TEST_F(BlocksTest, CopyMoveAndDeleteGiveTheTextAndTheBlock) {
  // A line holds 120 characters. In the third row 117 x, "abcde" and the last x make 123, so the
  // line is cut at 120 and "dex" goes onto a new line, where the block ends in column 2. A move's
  // target shifts with the text taken out before it: without "bc", column 7 of "abcdefgh" becomes
  // 5. In the overwriting move "de" over "cd" gives "abdeef"; of the old block only column 5 is
  // then left to delete, hence "abdef".
  const std::vector<CommandCase> cases = {
      // Copy.
      {"a one-line copy past a line's end pads it", {"abcd", "xy"}, true, {1, 2, 1, 3, true}, 2, 6, 'C',
       {"abcd", "xy   bc"}, {2, 6, 2, 7, true}},
      {"an overwriting copy replaces the characters at the cursor", {"abcd", "wxyz"}, false, {1, 2, 1, 3, true}, 2,
       2, 'C', {"abcd", "wbcz"}, {2, 2, 2, 3, true}},
      {"a copy that makes its line too long splits it behind the copy", {"abcdef", Rep(118, 'x')}, true,
       {1, 1, 1, 5, true}, 2, 118, 'C', {"abcdef", Rep(117, 'x') + "abc", "dex"}, {2, 118, 3, 2, true}},
      {"a split whose copy fits on the line keeps the block there", {"abcdef", Rep(118, 'x')}, true,
       {1, 1, 1, 5, true}, 2, 60, 'C', {"abcdef", Rep(59, 'x') + "abcde" + Rep(56, 'x'), "xxx"},
       {2, 60, 2, 64, true}},
      {"a block beyond its line's end copies only its characters", {"abc", "XY"}, true, {1, 2, 1, 9, true}, 2, 1,
       'C', {"abc", "bcXY"}, {2, 1, 2, 2, true}},
      {"three lines copied into a line put its rest behind the last", {"a1234", "bbbb", "c5678", "XYZ"}, true,
       {1, 3, 3, 2, true}, 4, 2, 'C', {"a1234", "bbbb", "c5678", "X234", "bbbb", "c5YZ"}, {4, 2, 6, 2, true}},
      {"a tail too long for the last line goes onto a line of its own",
       {"1abc", Rep(119, 'm'), "T" + Rep(10, 't')}, true, {1, 2, 2, 119, true}, 3, 2, 'C',
       {"1abc", Rep(119, 'm'), "Tabc", Rep(119, 'm') + "t", Rep(9, 't')}, {3, 2, 4, 119, true}},
      {"a block ending in column 0 copies an empty last line", {"ab", "cd", "XY"}, true, {1, 2, 2, 0, true}, 3, 2,
       'C', {"ab", "cd", "Xb", "Y"}, {3, 2, 4, 0, true}},
      {"a copy to the end of the text", {"ab", "cd"}, true, {1, 1, 2, 1, true}, 2, 3, 'C', {"ab", "cdab", "c"},
       {2, 3, 3, 1, true}},
      // Move.
      {"a one-line move to a later column of its line", {"abcdefgh"}, true, {1, 2, 1, 3, true}, 1, 7, 'M',
       {"adefbcgh"}, {1, 5, 1, 6, true}},
      {"a one-line move to an earlier column of its line", {"abcdefgh"}, true, {1, 5, 1, 6, true}, 1, 2, 'M',
       {"aefbcdgh"}, {1, 2, 1, 3, true}},
      {"a one-line move to another line", {"abc", "def", "ghi"}, true, {1, 2, 1, 3, true}, 3, 1, 'M',
       {"a", "def", "bcghi"}, {3, 1, 3, 2, true}},
      {"a move behind the block on its last line", {"a1234", "bbbb", "c5678"}, true, {1, 3, 2, 2, true}, 2, 4,
       'M', {"a1b234", "bbb", "c5678"}, {1, 4, 2, 2, true}},
      {"a move in front of the block on its first line", {"a1234", "bbbb", "c5678"}, true, {1, 3, 2, 2, true}, 1,
       2, 'M', {"a234", "bb1bb", "c5678"}, {1, 2, 2, 2, true}},
      {"a move of the first lines to the end of the text", {"one", "two", "three", "four"}, true,
       {1, 1, 2, 3, true}, 4, 5, 'M', {"three", "fourone", "two"}, {2, 5, 3, 3, true}},
      {"a move of the last lines to the start of the text", {"one", "two", "three"}, true, {2, 1, 3, 5, true}, 1,
       1, 'M', {"two", "threeone"}, {1, 1, 2, 5, true}},
      {"an overwriting move over the block's own start", {"abcdef"}, false, {1, 4, 1, 5, true}, 1, 3, 'M',
       {"abdef"}, {1, 3, 1, 4, true}},
      {"a move that splits the line carries the old block across", {Rep(115, 'x') + "abcd"}, true,
       {1, 116, 1, 119, true}, 1, 10, 'M', {Rep(9, 'x') + "abcd" + Rep(106, 'x')}, {1, 10, 1, 13, true}},
      // Delete.
      {"a delete from column 3 of line 5 to column 4 of line 7",
       {"1111111", "2222222", "3333333", "4444444", "5555555", "6666666", "7777777", "8888888"}, true,
       {5, 3, 7, 4, true}, 1, 1, 'D', {"1111111", "2222222", "3333333", "4444444", "55777", "8888888"},
       {0, 0, 0, 0, false}},
      {"a delete of the whole text leaves one empty line", {"ab", "cd", "ef"}, true, {1, 1, 3, 2, true}, 2, 1, 'D',
       {""}, {0, 0, 0, 0, false}},
      {"a delete of one line's characters", {"abcdef"}, true, {1, 2, 1, 4, true}, 1, 1, 'D', {"aef"},
       {0, 0, 0, 0, false}},
      {"a delete of the last lines", {"a", "b", "c"}, true, {2, 1, 3, 1, true}, 3, 1, 'D', {"a"},
       {0, 0, 0, 0, false}},
      {"a delete ending in column 0 joins the line after it", {"abc", "def", "ghi"}, true, {1, 2, 3, 0, true}, 1, 1,
       'D', {"aghi"}, {0, 0, 0, 0, false}},
      {"a delete whose remnants overflow a line keeps the excess",
       {Rep(100, 'a') + "XX", "mid", "YY" + Rep(100, 'b')}, true, {1, 101, 3, 2, true}, 1, 1, 'D',
       {Rep(100, 'a') + Rep(20, 'b'), Rep(80, 'b')}, {0, 0, 0, 0, false}},
      {"overflowing remnants of a longer block keep the excess", {Rep(100, 'a') + "X", "m", "n", "Y" + Rep(100, 'b')},
       true, {1, 101, 4, 1, true}, 3, 1, 'D', {Rep(100, 'a') + Rep(20, 'b'), Rep(80, 'b')}, {0, 0, 0, 0, false}},
  };
  // The deletes join what is left of the block's first and last lines: "55" and "777" become
  // "55777". Where 100 a and 100 b meet, the 200 characters do not fit, so 120 stay and 80 go onto
  // a line of their own.
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase(c.text, c.insert, c.before, c.line, c.col);
    Run({Key::F9, c.option});
    EXPECT_EQ(Texts(), c.want);
    ExpectBlock(c.after);
    // No row leaves its text as it was, so the flag is expected for all of them.
    EXPECT_TRUE(Ed.Active.Modified);
    ExpectChainSound();
  }
}

TEST_F(BlocksTest, TheCopyIsHighlightedAndTheCursorStays) {
  MakeText({"abcd", "xy"});
  Mark({1, 2, 1, 3, true});
  At(2, 6);
  // The option is given in lower case here, while the table uses capitals: both must work.
  Run({Key::F9, 'c'});
  EXPECT_EQ(ScreenText(2, 1, 8), std::string("xy   bc") + ' ');
  // Columns 6 and 7 hold the copied "bc". The padding before them and the cells behind them must
  // keep the text colour.
  for (int x = 1; x <= 9; ++x)
    EXPECT_EQ(CellAttr(x, 2), x == 6 || x == 7 ? Settings.BlockColor : Settings.TextColor) << x;
  // The source loses its highlight, as the copy is now the marked block.
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(CellAttr(x, 1), Settings.TextColor) << x;
  EXPECT_EQ(Ed.Active.CurLine, LineNo(2));
  EXPECT_EQ(WhereX(), 6);
  EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");
}

TEST_F(BlocksTest, CopyOrMoveInsideTheBlockIsRefused) {
  struct Target {
    Ends block;
    int line, col;
    bool inside;
  };
  // The block over several lines is tested at both its end columns, which count as inside, at a
  // middle line, which is inside at any column, and one column outside each end. The block on one
  // line gets the same, and a column within its range but on another line.
  const Ends lines = {1, 3, 3, 2, true}, one = {2, 2, 2, 4, true};
  const Target targets[] = {
      {lines, 1, 3, true},  {lines, 2, 1, true},  {lines, 3, 2, true}, {lines, 1, 2, false},
      {lines, 3, 3, false}, {one, 2, 2, true},    {one, 2, 4, true},   {one, 2, 1, false},
      {one, 2, 5, false},   {one, 1, 3, false},
  };
  const std::vector<std::string> text = {"abcdef", "ghijkl", "mnopqr"};
  for (KeyCode option : {KeyCode('C'), KeyCode('M')}) {
    for (const Target& t : targets) {
      SCOPED_TRACE(std::to_string(option) + " at line " + std::to_string(t.line) + " column " +
                   std::to_string(t.col));
      TearDown();
      SetUp();
      MakeText(text);
      Mark(t.block);
      At(t.line, t.col);
      HeadlessKeys({Key::F9, option});
      // A single step must carry out the whole command, from F9 to the end of the message.
      MainLoopStep();
      if (t.inside) {
        EXPECT_EQ(Texts(), text);
        EXPECT_FALSE(Ed.Active.BlockMarked);
        EXPECT_EQ(Ed.BlockStart, nullptr);
        EXPECT_EQ(HeadlessBeeps(), 1);
        EXPECT_FALSE(Ed.Active.Modified);
        EXPECT_EQ(CellAttr(3, 1), Settings.TextColor);  // the highlight went with the block
        // The message is gone again when the command ends, so it is checked in the row caught
        // during its delay; the message row itself shows the file name by then.
        ASSERT_EQ(RowsAtDelay.size(), 1u);
        EXPECT_EQ(RowsAtDelay[0].substr(0, 31), "Can not copy/move within block ");
        EXPECT_EQ(ScreenText(24, 1, 9), "TEST.TXT ");
      } else {
        EXPECT_TRUE(Ed.Active.BlockMarked);
        EXPECT_TRUE(Ed.Active.Modified);
        EXPECT_TRUE(RowsAtDelay.empty());
      }
    }
  }
}

TEST_F(BlocksTest, NoBlockMarkedMeansNothingHappens) {
  for (KeyCode option : {KeyCode('C'), KeyCode('M'), KeyCode('D'), Key::Right}) {
    SCOPED_TRACE(option);
    TearDown();
    SetUp();
    MakeText({"abc", "def"});
    // The ends are valid and only the flag is off, so this fails if a command goes by the ends
    // alone.
    Mark({1, 1, 1, 2, false});
    At(2, 2);
    Run({Key::F9, option});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "def"}));
    EXPECT_FALSE(Ed.Active.Modified);
  }
}

TEST_F(BlocksTest, ShiftLoopMovesTheBlockTextAndEndsOnAnotherKey) {
  const std::string full = Rep(120, 'z');
  MakeText({"abcd", "", full, "efgh", "ijkl"});
  Mark({1, 2, 4, 3, true});
  At(5, 1);
  Run({Key::F9, Key::Right, Key::Right, Key::Right, Key::Left, 'x'});
  // Empty and full lines stay; 'x' ended the loop and was not typed.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a  bcd", "", full, "  efgh", "ijkl"}));
  ExpectBlock({1, 4, 4, 5, true});
  EXPECT_TRUE(Ed.Active.Modified);
  // The highlight follows the characters: "b" now stands in column 4, and the blank before it is
  // outside the block.
  EXPECT_EQ(CellAttr(4, 1), Settings.BlockColor);
  EXPECT_EQ(CellAttr(3, 1), Settings.TextColor);
  EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");
}

TEST_F(BlocksTest, ShiftMovesABlockThatStartsJustPastItsFirstLinesEnd) {
  // Marked from the end of "abc": the start line gets its blank too, so
  // the start's highlight moves with the rest.
  MakeText({"abc", "def"});
  Mark({1, 4, 2, 2, true});
  At(2, 1);
  Run({Key::F9, Key::Right, Key::Esc});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"abc ", " def"}));
  ExpectBlock({1, 5, 2, 3, true});
  EXPECT_EQ(CellAttr(4, 1), Settings.TextColor);
  EXPECT_EQ(CellAttr(5, 1), Settings.BlockColor);
  // The blank that the shift right added in column 4 is the one taken back, so text and ends
  // return to where they began.
  Run({Key::F9, Key::Left, Key::Esc});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "def"}));
  ExpectBlock({1, 4, 2, 2, true});
}

TEST_F(BlocksTest, ShiftLeftTakesOnlyBlanksAndLeavesLinesWithoutOne) {
  struct Case {
    const char* name;
    std::vector<std::string> text;
    Ends before;
    std::vector<std::string> want;
    Ends after;
  };
  // On the start line the blank taken is the one just before the block, on later lines the one in
  // column 1: in "a bc" column 2 goes, in " yz" the first. The ends move only on lines that lost a
  // blank. The strings with code 0 are built with a length, as a plain literal would end at that
  // code.
  const Case cases[] = {
      {"one line: a blank before the block goes", {"a  bc"}, {1, 4, 1, 5, true}, {"a bc"}, {1, 3, 1, 4, true}},
      {"one line: a letter before the block stays", {"abcd"}, {1, 2, 1, 3, true}, {"abcd"}, {1, 2, 1, 3, true}},
      {"one line: the block at column 1 stays", {"abcd"}, {1, 1, 1, 2, true}, {"abcd"}, {1, 1, 1, 2, true}},
      {"lines: each loses a leading blank where it has one", {"a bc", "x", " yz"}, {1, 3, 3, 2, true},
       {"abc", "x", "yz"}, {1, 2, 3, 1, true}},
      {"lines: code 0 counts as a blank", {std::string("a\0b", 3), std::string("\0c", 2)}, {1, 3, 2, 2, true},
       {"ab", "c"}, {1, 2, 2, 1, true}},
      {"lines: an end line with nothing in the block stays", {" ab", " cd"}, {1, 2, 2, 0, true}, {"ab", " cd"},
       {1, 1, 2, 0, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeText(c.text);
    Mark(c.before);
    At(1, 1);
    // One step left, then Esc ends the loop, so that a line loses one blank at most.
    Run({Key::F9, Key::Left, Key::Esc});
    EXPECT_EQ(Texts(), c.want);
    ExpectBlock(c.after);
  }
}

TEST_F(BlocksTest, BlockOfTheOtherFileIsCopiedAndBecomesTheActiveBlock) {
  // The other file: a chain of its own, parked as a load would leave it.
  MakeText({"other 1", "other 2", "other 3"}, "OTHER.TXT");
  // This copies the state but not the lines: both states point to one chain until the active one
  // is replaced by an empty state below. MakeText then builds a second chain for it.
  Ed.Other = Ed.Active;
  LineRec* o1 = Ed.Other.TopLine;
  Ed.BlockStart = o1->next;
  Ed.BlockEnd = o1->next->next;
  Ed.BlockStartCol = 7;
  Ed.BlockEndCol = 5;
  Ed.BlockStartFile = Ed.BlockEndFile = "OTHER.TXT";
  Ed.Other.BlockMarked = true;
  Ed.Active = FileState{};
  MakeText({"mine"});
  At(1, 3);
  // The cursor on the other file's line numbers is no reason to refuse.
  Run({Key::F9, 'C'});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"mi2", "otherne"}));
  ExpectBlock({1, 3, 2, 5, true});
  // The marking passes to the copy: the other file loses its flag and both ends name the active
  // file, though the other text itself stays untouched.
  EXPECT_FALSE(Ed.Other.BlockMarked);
  EXPECT_EQ(Ed.BlockStartFile, "TEST.TXT");
  EXPECT_EQ(Ed.BlockEndFile, "TEST.TXT");
  std::vector<std::string> other;
  for (LineRec* l = o1; l; l = l->next) other.push_back(LineText(l));
  EXPECT_EQ(other, (std::vector<std::string>{"other 1", "other 2", "other 3"}));
  EXPECT_FALSE(Ed.Other.Modified);
  ExpectChainSound();
}

TEST_F(BlocksTest, BlockOfTheOtherFileIsMovedWithoutTouchingItsFreedLines) {
  MakeText({"other 1", "other 2", "other 3", "other 4"}, "OTHER.TXT");
  Ed.Other = Ed.Active;
  LineRec* o1 = Ed.Other.TopLine;
  Ed.BlockStart = o1;
  Ed.BlockEnd = o1->next->next;
  Ed.BlockStartCol = 7;
  Ed.BlockEndCol = 3;
  Ed.BlockStartFile = Ed.BlockEndFile = "OTHER.TXT";
  Ed.Other.BlockMarked = true;
  Ed.Active = FileState{};
  MakeText({"mine"});
  At(1, 3);
  // One window: the move shows each file in turn while the old block goes,
  // and neither may show the copy's marking over the lines just freed.
  ASSERT_EQ(Ed.ScreenMode, Mode::Full);
  // The block holds "1", "other 2" and "oth". In the other file the rest of its first line, "other
  // ", joins the rest of its third, "er 3".
  Run({Key::F9, 'M'});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"mi1", "other 2", "othne"}));
  ExpectBlock({1, 3, 3, 3, true});
  std::vector<std::string> other;
  // The walk starts at the TopLine the other file now has, not at o1: that line was in the moved
  // block and its record may be gone.
  for (LineRec* l = Ed.Other.TopLine; l; l = l->next) other.push_back(LineText(l));
  EXPECT_EQ(other, (std::vector<std::string>{"other er 3", "other 4"}));
  EXPECT_TRUE(Ed.Other.Modified);
  ExpectChainSound();
}

TEST_F(BlocksTest, PartialJoinKeepsTheBlockOnItsCharacters) {
  // Del at the end of a 100-character line: 20 characters of the next line
  // move up, 30 stay. Block ends beyond the moved part stay on their characters.
  struct Case {
    const char* name;
    Ends before, after;
  };
  const Case cases[] = {
      {"an end beyond the moved part", {1, 50, 2, 30, true}, {1, 50, 2, 10, true}},
      {"both ends beyond the moved part", {2, 25, 2, 30, true}, {2, 5, 2, 10, true}},
      {"an end within the moved part", {1, 50, 2, 15, true}, {1, 50, 1, 115, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::string next;
    // Changing letters, unlike a run of one character, make a block end that is one column off
    // show in the comparison below.
    for (int i = 0; i < 50; ++i) next += static_cast<char>('A' + i % 26);
    MakeText({Rep(100, 'a'), next});
    Mark(c.before);
    const std::string blockText =
        c.before.sLine == c.before.eLine ? next.substr(c.before.sCol - 1, c.before.eCol - c.before.sCol + 1)
                                         : Rep(51, 'a') + next.substr(0, c.before.eCol);
    // Column 101 is just behind the line's last character, the place where Del joins the next
    // line.
    At(1, 101);
    Run({Key::Del});
    ASSERT_EQ(Texts(), (std::vector<std::string>{Rep(100, 'a') + next.substr(0, 20), next.substr(20)}));
    ExpectBlock(c.after);
    // The block still holds the same characters.
    std::string now;
    if (Ed.BlockStart == Ed.BlockEnd) {
      now = LineText(Ed.BlockStart).substr(Ed.BlockStartCol - 1, Ed.BlockEndCol - Ed.BlockStartCol + 1);
    } else {
      now = LineText(Ed.BlockStart).substr(Ed.BlockStartCol - 1) + LineText(Ed.BlockEnd).substr(0, Ed.BlockEndCol);
    }
    EXPECT_EQ(now, blockText);
  }
}

TEST_F(BlocksTest, CopyRunningOutOfMemoryKeepsTheTargetLine) {
  struct Case {
    const char* name;
    std::vector<std::string> text;
    bool insert;
    Ends before;
    int line, col, room;
    std::vector<std::string> want;
    Ends after;
  };
  const std::string p100 = Rep(100, 'p'), q100 = Rep(100, 'q'), u50 = Rep(50, 'u');
  // In the first case two free records allow two new lines, so the copy stops after "2" and the
  // "Y" cut from the target follows it. In the second the 100 q and 50 u need 150 columns with no
  // record for the excess: 30 q are dropped, so that the target's own u all stay. The last two
  // need a split at 124 and 122 characters, and with no record free the block stays on its source.
  const Case cases[] = {
      {"the copy stops after the lines that fit; the rest of the line follows them",
       {"0abc", "1", "2", "3", "4end", "XY"}, true, {1, 2, 5, 3, true}, 6, 2, 2,
       {"0abc", "1", "2", "3", "4end", "Xabc", "1", "2Y"}, {6, 2, 8, 1, true}},
      {"no line for the rest of the tail: the copied text gives way", {"P" + p100, q100, "T" + u50}, true,
       {1, 2, 2, 100, true}, 3, 2, 1, {"P" + p100, q100, "T" + p100, Rep(70, 'q') + u50}, {3, 2, 4, 70, true}},
      {"a one-line copy with no room for its split changes nothing", {"abcde", Rep(119, 'x')}, true,
       {1, 1, 1, 5, true}, 2, 50, 0, {"abcde", Rep(119, 'x')}, {1, 1, 1, 5, true}},
      {"an overwriting copy with no room for its split changes nothing", {"abcde", Rep(119, 'x')}, false,
       {1, 1, 1, 5, true}, 2, 118, 0, {"abcde", Rep(119, 'x')}, {1, 1, 1, 5, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase(c.text, c.insert, c.before, c.line, c.col);
    // It comes after StartCase, which gives the filler back and needs records for the new text.
    LeaveRoomFor(c.room);
    try {
      Run({Key::F9, 'C', Key::Esc});  // Esc closes the memory alert
    } catch (const HeadlessScriptDry&) {
      ADD_FAILURE() << "more alerts than one";
    }
    EXPECT_EQ(Texts(), c.want);
    ExpectBlock(c.after);
    EXPECT_GE(HeadlessBeeps(), 1);
    ExpectChainSound();
  }
}

// A copy may stop part-way, but a move deletes its source afterwards: with only part of it copied,
// the rest would be lost. So text, block and Modified must all be as before.
TEST_F(BlocksTest, MoveWithoutRoomForTheWholeCopyChangesNothing) {
  const std::vector<std::string> text = {"0abc", "1", "2", "3", "4end", "XY"};
  MakeText(text);
  Mark({1, 2, 5, 3, true});
  At(6, 2);
  LeaveRoomFor(3);  // the copy needs up to 6
  Run({Key::F9, 'M', Key::Esc});
  EXPECT_EQ(Texts(), text);
  ExpectBlock({1, 2, 5, 3, true});
  EXPECT_FALSE(Ed.Active.Modified);
  EXPECT_EQ(HeadlessBeeps(), 1);
}

TEST_F(BlocksTest, DeleteKeepsTheWindowAndTheCursorOnTheText) {
  // Whole lines k..m of "line 1" .. "line 30": from column 1 of k to the
  // last column of m, so that the joined line is empty and goes too.
  struct Case {
    const char* name;
    int sLine, sCol, eLine, eCol;
    int top, line, col;  // the view and the cursor before
    const char* wantTop;
    const char* wantCur;
    int wantX, wantY;
  };
  const Case cases[] = {
      {"the window's top line goes: the line before the block is the top", 8, 1, 15, 7, 10, 12, 5, "line 7", "line 7",
       1, 1},
      {"the cursor after the block keeps its line and column", 3, 1, 5, 6, 1, 10, 4, "line 1", "line 10", 4, 7},
      {"the first lines go with the top: the line after them is the top", 1, 1, 3, 6, 2, 5, 3, "line 4", "line 4",
       1, 1},
      {"the cursor inside the block goes to the joined line", 12, 3, 14, 2, 1, 13, 6, "line 1", "line 14", 6, 12},
      {"the last lines go with the top: the new last line is the top", 28, 1, 30, 7, 29, 30, 2, "line 27", "line 27",
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeText(Numbered(30));
    Mark({c.sLine, c.sCol, c.eLine, c.eCol, true});
    Ed.Active.TopLine = LineNo(c.top);
    Ed.Active.CurLine = LineNo(c.line);
    GotoXY(c.col, Ed.Active.Win.Top + c.line - c.top);
    Run({Key::F9, 'D'});
    EXPECT_EQ(LineText(Ed.Active.TopLine), c.wantTop);
    EXPECT_EQ(LineText(Ed.Active.CurLine), c.wantCur);
    EXPECT_EQ(WhereX(), c.wantX);
    EXPECT_EQ(WhereY(), c.wantY);
    EXPECT_EQ(ScreenText(1, 1, 7), (std::string(c.wantTop) + "   ").substr(0, 7));
    ExpectChainSound();
  }
}
