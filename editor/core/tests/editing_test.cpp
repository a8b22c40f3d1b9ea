// The text editing commands through the command table: the text, the
// cursor, the view and the marked block after each, the rows they repaint,
// the full-line message and keys held down.
#include <string>
#include <vector>

#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/editing.h"
#include "editor/core/movement.h"
#include "editor/core/paint.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/core/tests/row_stamps.h"

namespace {

// n must not be negative: the cast to size_t would turn -1 into an enormous length.
std::string Rep(int n, char c) { return std::string(static_cast<size_t>(n), c); }

// A null line gives 0, which no real line has since numbering starts at 1. A dropped block can so
// be written as {0, 0, 0, 0} in the tables and compared without touching a null pointer.
int NumberOf(const LineRec* l) { return l ? l->number : 0; }

}  // namespace

// Two ways of driving the commands meet in these tests. Press runs a case's keys directly, while
// keys put in with QueueKey wait in the type-ahead until RunTypeAhead feeds them to the main loop.
// The second way is needed wherever a test is about keys being thrown away unread.
class EditingTest : public EditorTest {
 protected:
  // Runs the keys in the type-ahead through the main loop.
  void RunTypeAhead() {
    while (QueuedKeys() > 0) MainLoopStep();
  }
};

// One row of the table: the text and view before, the keys, and the text and view after. Lines and
// columns count from 1.
struct EditCase {
  const char* name;
  std::vector<std::string> text;
  bool insert;
  int top, row, col, leftCol;
  std::vector<KeyCode> keys;
  std::vector<std::string> want;
  int wantTop, wantRow, wantCol, wantLeft;
  // Not the same as "the text differs": Del on a sole empty line leaves the text as it was and
  // still expects true, while Enter in overwrite mode only moves the cursor and expects false.
  bool wantModified;
};

// The cases share one loop, and EXPECT lets the later cases run after a failure. Besides its own
// wanted values, each case is checked against rules that hold between the line list, the view and
// the cursor.
TEST_F(EditingTest, EditsLeaveTextCursorAndViewAsExpected) {
  using K = KeyCode;
  const K BS = Key::Backspace, Del = Key::Del, Enter = Key::Enter;
  std::vector<std::string> thirty = Numbered(30), thirtyOne = Numbered(30);
  thirtyOne.insert(thirtyOne.begin() + 21, "");  // line 22 moved down whole
  // Joins are limited by the 120-column line. With 100 letters and the cursor at column 101, Del
  // takes 20 of the next line's 50 and leaves 30. With "ab" and the cursor at column 80, the join
  // is at column 79: 2 letters, 76 blanks and 42 of the 119 letters make 120, and 77 stay below.
  // The literal "a\x7f" "b" is split because b is a hex digit and would otherwise be read as part
  // of the escape.
  const std::vector<EditCase> cases = {
      // Typing.
      {"typing at column 10 of an empty line pads with blanks", {""}, true, 1, 1, 10, 1, {'x'},
       {"         x"}, 1, 1, 11, 1, true},
      {"insert shifts the rest of the line", {"abcd"}, true, 1, 1, 3, 1, {'X'}, {"abXcd"}, 1, 1, 4, 1, true},
      {"overwrite replaces the character under the cursor", {"abcd"}, false, 1, 1, 3, 1, {'X'}, {"abXd"},
       1, 1, 4, 1, true},
      {"overwrite past the end pads up to the cursor", {"ab"}, false, 1, 1, 5, 1, {'X'}, {"ab  X"}, 1, 1, 6, 1,
       true},
      {"insert into a full line ending in blanks drops them", {Rep(118, 'a') + "  "}, true, 1, 1, 1, 1, {'x'},
       {"x" + Rep(118, 'a')}, 1, 1, 2, 1, true},
      {"insert into a full line of letters changes nothing", {Rep(120, 'a')}, true, 1, 1, 1, 1, {'x'},
       {Rep(120, 'a')}, 1, 1, 1, 1, false},
      {"the character that fills the line leaves the cursor on it", {Rep(119, 'a')}, true, 1, 1, 1, 1, {'x'},
       {"x" + Rep(119, 'a')}, 1, 1, 1, 1, true},
      {"typing on the window's last column moves the view", {""}, true, 1, 1, 80, 1, {'x'},
       {Rep(79, ' ') + "x"}, 1, 1, 80, 2, true},
      {"overwrite on the line's last column keeps the cursor there", {Rep(120, 'a')}, false, 1, 1, 80, 41, {'x'},
       {Rep(119, 'a') + "x"}, 1, 1, 80, 41, true},
      {"code 127 is typed like any character", {"ab"}, true, 1, 1, 2, 1, {127}, {"a\x7f" "b"}, 1, 1, 3, 1, true},
      // Backspace.
      {"backspace at column 1 deletes the character under the cursor", {"abc"}, true, 1, 1, 1, 1, {BS}, {"bc"},
       1, 1, 1, 1, true},
      {"backspace deletes left", {"abcdef"}, true, 1, 1, 4, 1, {BS}, {"abdef"}, 1, 1, 3, 1, true},
      {"backspace on the first column of a scrolled view", {"abcdefg"}, true, 1, 1, 1, 5, {BS}, {"abcefg"},
       1, 1, 1, 4, true},
      {"backspace never joins lines", {"ab", "cd"}, true, 1, 2, 1, 1, {BS}, {"ab", "d"}, 1, 2, 1, 1, true},
      {"backspace past the end only moves", {"ab"}, true, 1, 1, 6, 1, {BS}, {"ab"}, 1, 1, 5, 1, false},
      // Del.
      {"del deletes at the cursor", {"abc"}, true, 1, 1, 2, 1, {Del}, {"ac"}, 1, 1, 2, 1, true},
      {"del on an empty line removes it", {"a", "", "b"}, true, 1, 2, 1, 1, {Del}, {"a", "b"}, 1, 2, 1, 1, true},
      {"del on an empty last line removes it", {"a", ""}, true, 1, 2, 1, 1, {Del}, {"a"}, 1, 1, 1, 1, true},
      {"del on the only line leaves it empty", {""}, true, 1, 1, 1, 1, {Del}, {""}, 1, 1, 1, 1, true},
      {"del just after the end joins directly", {"ab", "cd"}, true, 1, 1, 3, 1, {Del}, {"abcd"}, 1, 1, 3, 1, true},
      {"del further out joins one column before the cursor", {"ab", "cd"}, true, 1, 1, 6, 1, {Del},
       {"ab  cd"}, 1, 1, 6, 1, true},
      {"del far out on the first line", {"ab", "cd"}, true, 1, 1, 80, 1, {Del}, {"ab" + Rep(76, ' ') + "cd"},
       1, 1, 80, 1, true},
      {"del past the end of the last line changes nothing", {"x", "ab"}, true, 1, 2, 5, 1, {Del}, {"x", "ab"},
       1, 2, 5, 1, false},
      {"del joins only as much as fits", {Rep(100, 'a'), Rep(50, 'b')}, true, 1, 1, 80, 22, {Del},
       {Rep(100, 'a') + Rep(20, 'b'), Rep(30, 'b')}, 1, 1, 80, 22, true},
      {"del far out joins as much as fits", {"ab", Rep(119, 'c')}, true, 1, 1, 80, 1, {Del},
       {"ab" + Rep(76, ' ') + Rep(42, 'c'), Rep(77, 'c')}, 1, 1, 80, 1, true},
      {"del of the last character of a full line", {Rep(119, 'a') + "z"}, true, 1, 1, 80, 41, {Del},
       {Rep(119, 'a')}, 1, 1, 80, 41, true},
      {"del joining the last line keeps the window", {"a", "b", "c"}, true, 1, 2, 2, 1, {Del}, {"a", "bc"},
       1, 2, 2, 1, true},
      // Enter.
      {"enter carries the indentation", {"   abc def"}, true, 1, 1, 8, 1, {Enter}, {"   abc ", "   def"},
       1, 2, 4, 1, true},
      {"enter at column 1 moves the whole line down", {"  abc"}, true, 1, 1, 1, 1, {Enter}, {"", "  abc"},
       1, 2, 1, 1, true},
      {"enter on a line of blanks leaves it empty", {"    "}, true, 1, 1, 3, 1, {Enter}, {"", "  "}, 1, 2, 1, 1,
       true},
      {"enter past the end opens an indented line", {"  ab"}, true, 1, 1, 10, 1, {Enter}, {"  ab", "  "},
       1, 2, 3, 1, true},
      {"enter on the last row but one scrolls", thirty, true, 1, 22, 1, 1, {Enter}, thirtyOne, 2, 22, 1, 1, true},
      {"enter in a scrolled view returns to LeftCol 1", {"abcdefghij"}, true, 1, 1, 1, 5, {Enter},
       {"abcd", "efghij"}, 1, 2, 1, 1, true},
      {"enter in the middle of a full line", {Rep(120, 'x')}, true, 1, 1, 61, 1, {Enter},
       {Rep(60, 'x'), Rep(60, 'x')}, 1, 2, 1, 1, true},
      {"enter on the last line's end", {"a", "b"}, true, 1, 2, 2, 1, {Enter}, {"a", "b", ""}, 1, 3, 1, 1, true},
      {"overwrite enter on the last line goes to column 1", {"abc"}, false, 1, 1, 3, 1, {Enter}, {"abc"},
       1, 1, 1, 1, false},
      {"overwrite enter goes to the next line's start", {"abc", "def"}, false, 1, 1, 3, 4, {Enter},
       {"abc", "def"}, 1, 2, 1, 1, false},
      {"overwrite enter on the last row but one scrolls", thirty, false, 1, 22, 5, 1, {Enter}, thirty,
       2, 22, 1, 1, false},
      // Ctrl-X, Ctrl-Y, Ctrl-F2.
      {"ctrl-x cuts from the cursor", {"abcdef"}, true, 1, 1, 3, 1, {Key::CtrlX}, {"ab"}, 1, 1, 3, 1, true},
      {"ctrl-x past the end changes nothing", {"ab"}, true, 1, 1, 5, 1, {Key::CtrlX}, {"ab"}, 1, 1, 5, 1, false},
      {"ctrl-y deletes the line", {"a", "b", "c"}, true, 1, 2, 4, 1, {Key::CtrlY}, {"a", "c"}, 1, 2, 4, 1, true},
      {"ctrl-y on the only line empties it", {"abc"}, true, 1, 1, 2, 1, {Key::CtrlY}, {""}, 1, 1, 2, 1, true},
      {"ctrl-f2 on the last line moves the cursor up", {"a", "b"}, true, 1, 2, 5, 1, {Key::CtrlF2}, {"a"},
       1, 1, 5, 1, true},
      {"ctrl-y on the last line of a scrolled window scrolls it back", thirty, true, 10, 21, 5, 1, {Key::CtrlY},
       Numbered(29), 9, 21, 5, 1, true},
      {"ctrl-y on the first line", {"a", "b"}, true, 1, 1, 1, 1, {Key::CtrlY}, {"b"}, 1, 1, 1, 1, true},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp before the test body, so TearDown comes first here. The
    // last case is left for the framework's own TearDown, which keeps the two calls paired.
    TearDown();  // the case before gives its lines back
    SetUp();
    MakeText(c.text);
    Ed.Active.InsertMode = c.insert;
    Place(c.top, c.row, c.col, c.leftCol);
    Press(c.keys);
    EXPECT_EQ(Texts(), c.want);
    EXPECT_EQ(Ed.Active.TopLine->number, c.wantTop);
    EXPECT_EQ(WhereY(), c.wantRow);
    EXPECT_EQ(WhereX(), c.wantCol);
    EXPECT_EQ(Ed.Active.LeftCol, c.wantLeft);
    // RightCol is one past the last visible column: with LeftCol 1 the window shows columns 1 to
    // 80 and RightCol is 81.
    EXPECT_EQ(Ed.Active.RightCol, c.wantLeft + 80);
    EXPECT_EQ(Ed.Active.Modified, c.wantModified);
    EXPECT_EQ(Ed.Active.CurLine->number - Ed.Active.TopLine->number, WhereY() - Ed.Active.Win.Top);
    // The last number equals the count of lines only if the lines behind an inserted or deleted
    // one were renumbered.
    EXPECT_EQ(Ed.Active.LastLine->number, static_cast<int>(c.want.size()));
    // Removing or joining the last line must also end the list at the new last line.
    EXPECT_EQ(Ed.Active.LastLine->next, nullptr);
  }
}

// Both ends belong to the block, so {1, 3, 1, 3} is one character. An end column of 0 means that
// the block stops before the first character of its last line, as it must when that line is empty.
// Lines are given by number, with 0 for no line.
struct Block {
  int sLine, sCol, eLine, eCol;
  bool marked;
};

struct BlockCase {
  const char* name;
  std::vector<std::string> text;
  int row, col, leftCol;
  Block before;
  std::vector<KeyCode> keys;
  std::vector<std::string> want;
  Block after;
};

// Each end of the block has to stay with its character when text moves. In the partial join, start
// column 5 goes up behind 100 letters to 105, while end column 40 loses the 20 that moved and
// becomes 20. In the indented Enter, 4 characters stay above, so end column 6 becomes 2, plus 2
// blanks of indentation gives 4. Deleting the sole character of a block puts its end before its
// start, and that unmarks it.
TEST_F(EditingTest, BlockColumnsFollowTheText) {
  const std::vector<BlockCase> cases = {
      {"typing before a one-line block moves it", {"abcdef"}, 1, 1, 1, {1, 3, 1, 5, true}, {'x'}, {"xabcdef"},
       {1, 4, 1, 6, true}},
      {"typing inside the block widens it", {"abcdef"}, 1, 4, 1, {1, 3, 1, 5, true}, {'x'}, {"abcxdef"},
       {1, 3, 1, 6, true}},
      {"typing just after the block leaves it", {"abcdef"}, 1, 6, 1, {1, 3, 1, 5, true}, {'x'}, {"abcdexf"},
       {1, 3, 1, 5, true}},
      {"backspace before the block moves it back", {"abcdef"}, 1, 2, 1, {1, 3, 1, 5, true}, {Key::Backspace},
       {"bcdef"}, {1, 2, 1, 4, true}},
      {"del of a one-character block unmarks it", {"abcdef"}, 1, 3, 1, {1, 3, 1, 3, true}, {Key::Del},
       {"abdef"}, {1, 3, 1, 2, false}},
      {"del elsewhere on that line keeps it", {"abcdef"}, 1, 1, 1, {1, 3, 1, 3, true}, {Key::Del}, {"bcdef"},
       {1, 2, 1, 2, true}},
      {"del at the start of the block's last line moves its end back", {"abcd", "ef"}, 2, 1, 1,
       {1, 2, 2, 1, true}, {Key::Del}, {"abcd", "f"}, {1, 2, 1, 4, true}},
      {"del joining the block's line brings the block up", {"ab", "cdef"}, 1, 3, 1, {2, 2, 2, 3, true},
       {Key::Del}, {"abcdef"}, {1, 4, 1, 5, true}},
      {"a partial join brings up a block start within the moved part", {Rep(100, 'a'), Rep(50, 'b')}, 1, 80, 22,
       {2, 5, 2, 40, true}, {Key::Del}, {Rep(100, 'a') + Rep(20, 'b'), Rep(30, 'b')}, {1, 105, 2, 20, true}},
      {"enter before the block carries it to the new line", {"abcdef"}, 1, 2, 1, {1, 4, 1, 5, true},
       {Key::Enter}, {"a", "bcdef"}, {2, 3, 2, 4, true}},
      {"enter inside an indented block moves its end", {"  abcdef"}, 1, 5, 1, {1, 1, 1, 6, true}, {Key::Enter},
       {"  ab", "  cdef"}, {1, 1, 2, 4, true}},
      {"ctrl-y on the only line of a one-line block clears it", {"abc"}, 1, 1, 1, {1, 1, 1, 2, true},
       {Key::CtrlY}, {""}, {0, 0, 0, 0, false}},
      {"ctrl-y on the block's first line moves its start down", {"a", "b", "c"}, 1, 1, 1, {1, 1, 3, 1, true},
       {Key::CtrlY}, {"b", "c"}, {1, 1, 2, 1, true}},
      {"ctrl-y on the block's last line moves its end up", {"a", "b", "c"}, 3, 1, 1, {1, 1, 3, 1, true},
       {Key::CtrlY}, {"a", "b"}, {1, 1, 2, 1, true}},
      {"del removing the block's empty last line moves its end up", {"abc", "def", ""}, 3, 1, 1,
       {1, 2, 3, 0, true}, {Key::Del}, {"abc", "def"}, {1, 2, 2, 0, true}},
      {"ctrl-y on an end of an unmarked block drops the block", {"a", "b"}, 2, 1, 1, {1, 1, 2, 1, false},
       {Key::CtrlY}, {"a"}, {0, 0, 0, 0, false}},
      {"ctrl-x leaves the block alone", {"abcdef"}, 1, 2, 1, {1, 3, 1, 5, true}, {Key::CtrlX}, {"a"},
       {1, 3, 1, 5, true}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // the case before gives its lines back
    SetUp();
    MakeText(c.text);
    Place(1, c.row, c.col, c.leftCol);
    Mark(c.before.sLine, c.before.sCol, c.before.eLine, c.before.eCol);
    // Set after Mark so that the case's own flag has the last word: one case needs both ends in
    // place with the block not marked.
    Ed.Active.BlockMarked = c.before.marked;
    Press(c.keys);
    EXPECT_EQ(Texts(), c.want);
    // The ends are held in Ed itself, while the marked flag belongs to the active window, so both
    // places are checked.
    EXPECT_EQ(NumberOf(Ed.BlockStart), c.after.sLine);
    EXPECT_EQ(Ed.BlockStartCol, c.after.sCol);
    EXPECT_EQ(NumberOf(Ed.BlockEnd), c.after.eLine);
    EXPECT_EQ(Ed.BlockEndCol, c.after.eCol);
    EXPECT_EQ(Ed.Active.BlockMarked, c.after.marked);
  }
}

// Starts in insert mode and presses Ins twice, so both directions are seen. The mode shows in
// three places that must agree: the flag, the word on row 25 and the cursor's shape.
TEST_F(EditingTest, InsKeyShowsTheModeAndShapesTheCursor) {
  MakeText({"abc"});
  Press({Key::Ins});
  EXPECT_FALSE(Ed.Active.InsertMode);
  EXPECT_EQ(ScreenText(25, 45, 48), "OvrW");
  EXPECT_EQ(CellAttr(45, 25), Settings.ControlColor);
  EXPECT_EQ(Cursor.startLine, 4);  // a block
  Press({Key::Ins});
  EXPECT_TRUE(Ed.Active.InsertMode);
  EXPECT_EQ(ScreenText(25, 45, 48), "Isrt");
  EXPECT_EQ(Cursor.startLine, 7);  // a thin underline
  // Changing the mode is not an edit and must not mark the text as changed.
  EXPECT_FALSE(Ed.Active.Modified);
}

TEST_F(EditingTest, FullLineMessageNamesTheLineLength) {
  EXPECT_EQ(FullLineMessage(), "Text line exceeds the specified 120 characters!");
  // The number in the message must come from MaxLineLen at the time of the call; a fixed text
  // would pass the first check and fail the next.
  Ed.MaxLineLen = 240;
  EXPECT_EQ(FullLineMessage(), "Text line exceeds the specified 240 characters!");
}

TEST_F(EditingTest, TypingIntoAFullLineBeepsAndDropsTheKeysTypedAhead) {
  MakeText({Rep(120, 'a'), "next"});
  for (char ch : std::string("xyz")) QueueKey(static_cast<KeyCode>(ch));
  // A key that moves rather than types, to show that the flush is not limited to characters.
  QueueKey(Key::Down);
  RunTypeAhead();
  EXPECT_EQ(Texts(), (std::vector<std::string>{Rep(120, 'a'), "next"}));
  // Only x reaches the full line. Had y and z survived the flush, they would have been refused too
  // and made three beeps.
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_EQ(QueuedKeys(), 0);
  EXPECT_EQ(Ed.Active.CurLine->number, 1);  // the Down typed ahead went too
  EXPECT_FALSE(Ed.Active.Modified);
  // The message gave way to the file's name.
  EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");
}

// The first 120 keys fill the line, the 121st is refused with a beep, and the 79 behind it are
// dropped with the flush.
TEST_F(EditingTest, HeldKeyFillsTheLineThenStops) {
  MakeText({""});
  for (int i = 0; i < 200; ++i) QueueKey('a');
  RunTypeAhead();
  EXPECT_EQ(Texts(), (std::vector<std::string>{Rep(120, 'a')}));
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_EQ(QueuedKeys(), 0);
  // The 120th character leaves the cursor on itself instead of moving on, so the view stops at 41
  // + 80 - 1 = 120.
  EXPECT_EQ(Ed.Active.LeftCol, 41);
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(CurrentColumn(), 120);
  // The view shows the line's last 80 characters.
  EXPECT_EQ(ScreenRow(1), Rep(80, 'a'));
}

TEST_F(EditingTest, HeldEnterOpensLinesAndScrolls) {
  MakeText({"top"});
  for (int i = 0; i < 200; ++i) QueueKey(Key::Enter);
  RunTypeAhead();
  EXPECT_EQ(Ed.Active.LastLine->number, 201);
  EXPECT_EQ(Ed.Active.CurLine->number, 201);
  // The cursor stays on row 22 once the window scrolls, so the top line is 201 - 21 = 180.
  EXPECT_EQ(Ed.Active.TopLine->number, 180);
  EXPECT_EQ(WhereY(), 22);
  EXPECT_EQ(Texts().front(), "");
  EXPECT_EQ(Texts().back(), "top");
}

// Enter at column 4 needs a new record for "def". It must have that record before it cuts the
// current line, or the tail would be lost when memory runs out.
TEST_F(EditingTest, EnterWithoutMemoryLeavesTheLineWhole) {
  MakeText({"abcdef"});
  GotoXY(4, 1);
  // Take every line record's worth of memory that is left.
  std::vector<LineRec*> hog;
  while (LineRec* l = NewLineRec()) hog.push_back(l);
  // Given before Enter is pressed, because the alert waits for its key while the command is still
  // running.
  HeadlessKeys({Key::Esc});  // closes the memory alert
  Press({Key::Enter});
  // The Esc was used up, which shows that the alert did come up.
  EXPECT_EQ(HeadlessKeysLeft(), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"abcdef"}));
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_FALSE(Ed.Active.Modified);
  // These records were never linked into the text, so they have to be freed here one by one.
  for (LineRec* l : hog) FreeLineRec(l);
}

// The 100 blanks of indentation are carried over, which puts the cursor at column 101, beyond an
// 80-column window that starts at column 1. Unlike in the shallow cases, the view cannot go back
// to LeftCol 1.
TEST_F(EditingTest, DeepIndentStaysInsideTheWindow) {
  MakeText({Rep(100, ' ') + "abc"});
  Place(1, 1, 80, 25);  // text column 104, after "abc"
  Press({Key::Enter});
  EXPECT_EQ(Texts(), (std::vector<std::string>{Rep(100, ' ') + "abc", Rep(100, ' ')}));
  EXPECT_EQ(CurrentColumn(), 101);
  // The exact view is left open: LeftCol may differ as long as the text column is 101 and the
  // cursor lies inside the window.
  EXPECT_GE(WhereX(), Ed.Active.Win.Left + 1);
  EXPECT_LE(WhereX(), Ed.Active.Win.Right);
}

// ---------------------------------------------------------------- repainting

struct EditRepaintCase {
  const char* name;
  std::vector<KeyCode> keys;
  int col, leftCol;
  bool wholeWindow;  // false: only the cursor's row (row 5) is painted
};

TEST_F(EditingTest, EditsWithinALinePaintOnlyItsRow) {
  const std::vector<EditRepaintCase> cases = {
      {"typing", {'x'}, 3, 1, false},
      {"typing in overwrite mode", {Key::Ins, 'x'}, 3, 1, false},
      {"backspace", {Key::Backspace}, 3, 1, false},
      {"del within the line", {Key::Del}, 3, 1, false},
      {"ctrl-x", {Key::CtrlX}, 3, 1, false},
      {"typing on the last column", {'x'}, 80, 1, true},
      {"backspace on the first column of a scrolled view", {Key::Backspace}, 1, 2, true},
      {"del joining lines", {Key::Del}, 20, 1, true},
      {"enter", {Key::Enter}, 3, 1, true},
      {"ctrl-y", {Key::CtrlY}, 3, 1, true},
  };
  for (const EditRepaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // the case before gives its lines back
    SetUp();
    // Forty lines are more than the 23 rows checked below, so every row has text of its own.
    MakeText(Numbered(40));
    Place(1, 5, c.col, c.leftCol);
    PaintActiveWindow();
    // The stamps must go on after the full paint, which would wipe them, and before the keys,
    // whose painting is being measured.
    StampRows();
    Press(c.keys);
    for (int r = 1; r <= 23; ++r) {
      bool painted = c.wholeWindow || r == 5;
      // Painting a row wipes its stamp and leaves 0; an untouched row still carries its own
      // number.
      EXPECT_EQ(RowStamp(r), painted ? 0 : r) << "row " << r;
    }
  }
}

TEST_F(EditingTest, PaintedRowShowsTheEditedLine) {
  MakeText(Numbered(3));
  Place(1, 2, 5, 1);
  PaintActiveWindow();
  Press({'X', Key::Del, Key::Backspace, 'Y'});
  EXPECT_EQ(ScreenText(2, 1, 7), "lineY2 ");
  EXPECT_EQ(CellAttr(1, 2), Settings.TextColor);
  EXPECT_EQ(ScreenText(1, 1, 6), "line 1");
  EXPECT_EQ(ScreenText(3, 1, 6), "line 3");
}

// Alt-A U and L.
TEST_F(EditingTest, ConvertCaseChangesOnlyAsciiLetters) {
  // The samples include neighbours of the letter ranges, '_' and '{', and bytes above 127, which
  // must come through unchanged in both directions. An empty line must not stop the walk.
  MakeText({"Stra\xE1 12", "mIxEd-Case_9!", "", "\x84\x94\x81 z{"});
  ConvertCase(true);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"STRA\xE1 12", "MIXED-CASE_9!", "", "\x84\x94\x81 Z{"}));
  EXPECT_EQ(ScreenText(24, 1, 27), "Converting to upper case...");
  EXPECT_EQ(CellAttr(1, 24), Settings.ControlColor);
  EXPECT_TRUE(Ed.Active.Modified);

  ConvertCase(false);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"stra\xE1 12", "mixed-case_9!", "", "\x84\x94\x81 z{"}));
  EXPECT_EQ(ScreenText(24, 1, 27), "Converting to lower case...");
  // Converting back up gives capitals throughout; the mixed case of the first text is gone for
  // good.
  ConvertCase(true);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"STRA\xE1 12", "MIXED-CASE_9!", "", "\x84\x94\x81 Z{"}));
}

TEST_F(EditingTest, ConvertCaseCoversLinesAboveTheWindowAndSetsModified) {
  MakeText({"one", "two", "123"});
  // A conversion that began at the window's top line would reach just "123" and leave "one" and
  // "two" as they were.
  Ed.Active.TopLine = Ed.Active.LastLine;  // the window starts at the last line
  // Cleared so that a true afterwards can come only from ConvertCase.
  Ed.Active.Modified = false;
  ConvertCase(true);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ONE", "TWO", "123"}));
  EXPECT_TRUE(Ed.Active.Modified);

  // Nothing to change still counts as a change.
  Ed.Active.Modified = false;
  ConvertCase(true);
  EXPECT_TRUE(Ed.Active.Modified);

  // No file loaded: nothing to convert, nothing breaks.
  LineRec* first = FirstLine(Ed.Active.TopLine);
  Ed.Active.TopLine = nullptr;
  ConvertCase(false);
  // Read through the saved pointer, since TopLine leads nowhere now. Still being "ONE" shows that
  // the detached text was left alone.
  EXPECT_EQ(LineText(first), "ONE");
  // Hooks the text back into the window before the fixture's TearDown runs.
  Ed.Active.TopLine = first;
}

