// The byte editor: its status row, codes typed by decimal and hexadecimal
// number with the lines and saved bytes they give, the codes a text file
// cannot hold, and draw mode's strokes with the characters they leave and
// join, at the window's edges, in a full line, over a block and in a text
// larger than memory.
#include "editor/files/byte_editor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/dosname.h"
#include "editor/core/commands.h"
#include "editor/core/editing.h"
#include "editor/core/paint.h"
#include "editor/core/tests/dry_steps.h"
#include "editor/files/save.h"
#include "editor/files/tests/files_fixture.h"

namespace {

// The screen and cursor when the keys of the script ran out (then Esc
// ended the byte editor).
std::vector<uint8_t> ScreenAtEnd;
CursorState CursorAtEnd;
uint8_t CharAtEnd(int col, int row) { return ScreenAtEnd[((row - 1) * 80 + col - 1) * 2]; }
uint8_t AttrAtEnd(int col, int row) { return ScreenAtEnd[((row - 1) * 80 + col - 1) * 2 + 1]; }
std::string RowAtEnd(int row, int c1, int c2) {
  std::string t;
  for (int c = c1; c <= c2; ++c) t += static_cast<char>(CharAtEnd(c, row));
  return t;
}

const std::string Blanks(size_t n) { return std::string(n, ' '); }

}  // namespace

class ByteEditorTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    Settings.AlarmHi = 0x4F;
    Settings.ByteEditColor = 0x70;
    Settings.TextColor = 0x1F;
    Settings.BlockColor = 0x31;
    Settings.Compression = false;
  }

  // Runs the byte editor on the keys; the screen when they ran out is
  // ScreenAtEnd. Every key must have been read.
  void Run(const std::vector<KeyCode>& keys) {
    GiveWhenDry({{Key::Esc}});
    for (KeyCode k : keys) HeadlessKeys({k});
    ByteEditor();
    HeadlessOnDry(nullptr);
    ASSERT_EQ(DrySeen.size(), 1u) << "the byte editor ended before its keys ran out";
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    ScreenAtEnd = DrySeen[0].screen;
    CursorAtEnd = DrySeen[0].cursor;
  }

  // The text on a painted screen, cursor at (col, row).
  void Text(const std::vector<std::string>& lines, int col = 1, int row = 1) {
    MakeText(lines);
    Repaint(RepaintArea::Both);
    Place(1, row, col, 1);
  }

  std::string Bytes(const std::string& hostName) {
    std::ifstream in(dir_ / hostName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // F3 with the name proposed: the text goes to test.txt.
  void Save() {
    HeadlessKeys({Key::Enter});
    ASSERT_EQ(SaveCommand(), SaveOutcome::Saved);
  }

  // The saved file loaded again as a new text.
  std::vector<std::string> Reloaded() {
    FreeActiveText();
    EXPECT_TRUE(LoadFromCommandLine("TEST.TXT"));
    return Texts();
  }
};

// Keys of a code typed in: the digits, then Enter.
std::vector<KeyCode> Code(const std::string& digits, std::vector<KeyCode> before = {}) {
  for (unsigned char c : digits) before.push_back(c);
  before.push_back(Key::Enter);
  return before;
}

TEST_F(ByteEditorTest, StatusRowDescribesTheCharacterUnderTheCursor) {
  Text({"Hello", "x"}, 2, 1);
  Run({});
  EXPECT_EQ(RowAtEnd(24, 1, 64), "ByteEdit:  C=e H=65 A=101 Next=        Mode: ASCII" + Blanks(14));
  for (int c = 1; c <= 64; ++c) {
    const bool field = c == 14 || c == 18 || c == 19 || (c >= 23 && c <= 25);
    EXPECT_EQ(AttrAtEnd(c, 24), field ? Settings.ByteEditColor : Settings.AlarmHi) << "column " << c;
  }
  // The character is highlighted in the text; the cursor waits in the field.
  EXPECT_EQ(CharAtEnd(2, 1), 'e');
  EXPECT_EQ(AttrAtEnd(2, 1), Settings.ByteEditColor);
  EXPECT_EQ(AttrAtEnd(1, 1), Settings.TextColor);
  EXPECT_EQ(CursorAtEnd.col, 32);
  EXPECT_EQ(CursorAtEnd.row, 24);

  // Past the line's end: blanks, no codes. In DRAW the char set's sample.
  Text({"Hello", "x"}, 9, 1);
  Run({Key::F3, Key::F3, Key::F4});
  EXPECT_EQ(RowAtEnd(24, 1, 64), "ByteEdit:  C=  H=   A=    Next=        Mode: DRAW  [\xCD\xCD]" + Blanks(9));
  EXPECT_EQ(CharAtEnd(9, 1), ' ');
  EXPECT_EQ(AttrAtEnd(9, 1), Settings.ByteEditColor);
  EXPECT_EQ(AttrAtEnd(14, 24), Settings.ByteEditColor);

  Text({"Hello"});
  Run({Key::F3});
  EXPECT_EQ(RowAtEnd(24, 40, 55), "Mode: HEX       ");
}

// Each code typed in the middle of "xyz": the line, the bytes saved and the
// line read back from them; the codes a file cannot hold in a line are
// refused with a message and nothing is typed.
TEST_F(ByteEditorTest, CodesGiveTheLineAndTheSavedBytes) {
  const std::vector<KeyCode> hex = {Key::F3};
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
    std::string line;     // "" when nothing may be typed
    std::string message;  // on row 24 while the refusal stands
  } cases[] = {
      {"decimal 65", Code("65"), "xAyz", ""},
      {"decimal 205", Code("205"), "x\xCDyz", ""},
      {"decimal 0", Code("0"), std::string("x\0yz", 4), ""},
      {"decimal 255", Code("255"), "x\xFFyz", ""},
      {"decimal 1", Code("001"), "x\x01yz", ""},
      {"three digits at most", Code("0065"), "x\x06yz", ""},
      {"hex 41", Code("41", hex), "xAyz", ""},
      {"hex one digit", Code("F", hex), "x\x0Fyz", ""},
      {"hex lower case", Code("cd", hex), "x\xCDyz", ""},
      {"hex two digits at most", Code("414", hex), "xAyz", ""},
      {"hex 00", Code("00", hex), std::string("x\0yz", 4), ""},
      {"hex FF", Code("FF", hex), "x\xFFyz", ""},
      {"decimal 256", Code("256"), "", "*** ERROR - RETRY! ***"},
      {"decimal 999", Code("999"), "", "*** ERROR - RETRY! ***"},
      {"no digits", Code(""), "", "*** ERROR - RETRY! ***"},
      {"hex no digits", Code("", hex), "", "*** ERROR - RETRY! ***"},
      {"letters in decimal", Code("AB"), "", "*** ERROR - RETRY! ***"},
      {"line feed", Code("10"), "", "*** Code 10 ends a line in a text file! ***"},
      {"carriage return", Code("13"), "", "*** Code 13 ends a line in a text file! ***"},
      {"end of file", Code("26"), "", "*** Code 26 ends a text file! ***"},
      {"hex line feed", Code("0A", hex), "", "*** Code 10 ends a line in a text file! ***"},
      {"hex carriage return", Code("d", hex), "", "*** Code 13 ends a line in a text file! ***"},
      {"hex end of file", Code("1A", hex), "", "*** Code 26 ends a text file! ***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_ / "test.txt");
    RowsAtDelay.clear();
    CaptureMessages();
    Text({"xyz"}, 2, 1);
    Ed.Active.Modified = false;
    const int beeps = HeadlessBeeps();
    Run(c.keys);
    SetPresenter(&HeadlessPresenter());
    if (c.line.empty()) {
      EXPECT_EQ(Texts(), std::vector<std::string>{"xyz"});
      EXPECT_FALSE(Ed.Active.Modified);
      ASSERT_EQ(RowsAtDelay.size(), 1u);
      EXPECT_EQ(RowsAtDelay[0], c.message + Blanks(64 - c.message.size()) + RowsAtDelay[0].substr(64));
      EXPECT_EQ(HeadlessBeeps(), beeps + 1);
      // The digits are gone and the status is back.
      EXPECT_EQ(RowAtEnd(24, 1, 35), "ByteEdit:  C=y H=79 A=121 Next=    ");
      continue;
    }
    EXPECT_TRUE(RowsAtDelay.empty());
    EXPECT_EQ(Texts(), std::vector<std::string>{c.line});
    EXPECT_TRUE(Ed.Active.Modified);
    // The typed character is shown as itself and the cursor moved past it.
    EXPECT_EQ(CharAtEnd(2, 1), static_cast<uint8_t>(c.line[1]));
    EXPECT_EQ(CharAtEnd(14, 24), 'y');
    Save();
    EXPECT_EQ(Bytes("test.txt"), c.line + "\r\n");
    EXPECT_EQ(Reloaded(), std::vector<std::string>{c.line});
  }
}

TEST_F(ByteEditorTest, DigitFieldKeysAndBackspace) {
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
    std::string field;  // columns 32..34 of row 24
    int cursorCol;
  } cases[] = {
      {"digits stand in the field", {'1', '2'}, "12 ", 34},
      {"a fourth digit is not taken", {'1', '2', '3', '4'}, "123", 35},
      {"backspace drops the last digit", {'1', '2', '3', Key::Backspace}, "12 ", 32},
      {"backspace on no digits", {Key::Backspace}, "   ", 32},
      {"letters are no decimal digits", {'1', 'A', 'f'}, "1  ", 33},
      {"hex takes two", {Key::F3, 'a', 'B', 'C'}, "AB ", 34},
      {"no digits in DRAW", {Key::F3, Key::F3, '1', Key::Backspace}, "   ", 32},
      {"digits not yet entered stay shown after a move", {'6', Key::Right}, "6  ", 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Text({"abc"});
    Run(c.keys);
    EXPECT_EQ(RowAtEnd(24, 32, 34), c.field);
    EXPECT_EQ(AttrAtEnd(32, 24), Settings.AlarmHi);
    EXPECT_EQ(CursorAtEnd.col, c.cursorCol);
    EXPECT_EQ(CursorAtEnd.row, 24);
    FreeActiveText();
  }
  // The digits typed before a move are the code that Enter types.
  Text({"abc"});
  Run({'6', '5', Key::Right, Key::Enter});
  EXPECT_EQ(Texts(), std::vector<std::string>{"aAbc"});
}

// DRAW strokes on an empty area and over lines already there: the lines of
// the text afterwards and where the cursor stands.
TEST_F(ByteEditorTest, DrawStrokesAndJoins) {
  const KeyCode R = Key::Right, L = Key::Left, U = Key::Up, D = Key::Down;
  const std::vector<KeyCode> draw = {Key::F3, Key::F3};
  struct Case {
    const char* what;
    std::vector<std::string> before;
    int col, row;  // where the strokes start
    std::vector<KeyCode> keys;
    std::vector<std::string> after;
    int endCol, endRow;
  };
  auto with = [&](std::vector<KeyCode> k) {
    std::vector<KeyCode> v = draw;
    v.insert(v.end(), k.begin(), k.end());
    return v;
  };
  const std::vector<std::string> empty(6, "");
  const Case cases[] = {
      {"right, right, down, down", empty, 5, 2, with({R, R, D, D}),
       {"", "    \xC4\xC4\xBF", "      \xB3", "", "", ""}, 7, 4},
      {"a box of four strokes, closed by one more Right", empty, 5, 2, with({R, R, R, D, D, L, L, L, U, U, R}),
       {"", "    \xDA\xC4\xC4\xBF", "    \xB3  \xB3", "    \xC0\xC4\xC4\xD9", "", ""}, 6, 2},
      {"down across a horizontal line makes a cross", {"", "", "\xC4\xC4\xC4\xC4\xC4\xC4", "", ""}, 4, 2,
       with({D, D, D}), {"", "   \xB3", "\xC4\xC4\xC4\xC5\xC4\xC4", "   \xB3", ""}, 4, 5},
      {"down onto the end of a line makes a corner", {"", "", "\xC4\xC4\xC4", "", ""}, 3, 2, with({D, D}),
       {"", "  \xB3", "\xC4\xC4\xB4", "", ""}, 3, 4},
      {"up from a line makes a bottom tee", {"", "", "\xC4\xC4\xC4\xC4\xC4", "", ""}, 3, 3, with({U}),
       {"", "", "\xC4\xC4\xC1\xC4\xC4", "", ""}, 3, 2},
      {"left under a vertical makes a bottom-right corner", {"", "   \xB3", "", ""}, 4, 3, with({L, L}),
       {"", "   \xB3", "  \xC4\xD9", ""}, 2, 3},
      {"double lines", empty, 2, 2, with({Key::F4, R, R, D, D}),
       {"", " \xCD\xCD\xBB", "   \xBA", "", "", ""}, 4, 4},
      {"single lines do not join double ones", {"", "\xCD\xCD", "", ""}, 3, 2, with({D}),
       {"", "\xCD\xCD\xB3", "", ""}, 3, 3},
      {"double lines do not join single ones", {"", "\xC4\xC4", "", ""}, 3, 2, with({Key::F4, D}),
       {"", "\xC4\xC4\xBA", "", ""}, 3, 3},
      {"solid", empty, 1, 1, with({Key::F4, Key::F4, R, R, D}), {"\xDB\xDB\xDB", "", "", "", "", ""}, 3, 2},
      {"blank erases", {"\xC4\xC4\xC4\xC4", ""}, 1, 1, with({Key::F4, Key::F4, Key::F4, R, R}), {"  \xC4\xC4", ""}, 3, 1},
      {"the char set goes round", empty, 1, 1, with({Key::F4, Key::F4, Key::F4, Key::F4, R}),
       {"\xC4", "", "", "", "", ""}, 2, 1},
      {"F6 lifts the pen", {"abc", ""}, 1, 1, with({Key::F6, R, D}), {"abc", ""}, 2, 2},
      {"F6 again puts it down", {"abc", ""}, 1, 1, with({Key::F6, R, Key::F6, R}), {"a\xC4" "c", ""}, 3, 1},
      {"F3 round the modes puts it down", {"abc", ""}, 1, 1,
       with({Key::F6, R, Key::F3, Key::F3, Key::F3, R}), {"a\xC4" "c", ""}, 3, 1},
      {"F4 outside DRAW changes nothing", empty, 1, 1, {Key::F4, Key::F3, Key::F4, Key::F3, R},
       {"\xC4", "", "", "", "", ""}, 2, 1},
      {"arrows only move outside DRAW", {"abc", "def"}, 1, 1, {R, D, L, U, R}, {"abc", "def"}, 2, 1},
      {"Home and End move in DRAW", {"abcdef", ""}, 3, 1, with({Key::End, Key::Home}), {"abcdef", ""}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text(c.before, c.col, c.row);
    Run(c.keys);
    EXPECT_EQ(Texts(), c.after);
    EXPECT_EQ(Cursor.col, c.endCol);
    EXPECT_EQ(Cursor.row, c.endRow);
    // The screen shows the text: the lines drawn are on it.
    for (size_t r = 0; r < c.after.size(); ++r)
      EXPECT_EQ(ScreenText(static_cast<int>(r) + 1, 1, static_cast<int>(c.after[r].size())), c.after[r]) << r;
    FreeActiveText();
  }
}

// DRAW forces overwrite and gives insert mode back when it ends; a user
// who chose overwrite keeps it.
TEST_F(ByteEditorTest, DrawForcesOverwriteOnlyWhileItLasts) {
  const struct {
    bool insertBefore;
    std::vector<KeyCode> keys;
    const char* statusWhileOpen;
  } cases[] = {
      {true, {Key::F3, Key::F3}, "OvrW"},
      {true, {Key::F3, Key::F3, Key::F3}, "Isrt"},  // back in ASCII: insert again
      {false, {Key::F3, Key::F3}, "OvrW"},
      {true, {Key::Ins}, "OvrW"},
      {true, {Key::F3, Key::F3, Key::Ins}, "OvrW"},  // Ins does nothing in DRAW
  };
  for (const auto& c : cases) {
    Text({"abc"});
    if (Ed.Active.InsertMode != c.insertBefore) ToggleInsert();
    Run(c.keys);
    EXPECT_EQ(RowAtEnd(25, 45, 48), c.statusWhileOpen);
    const bool insertAfter = c.keys.back() == Key::Ins ? c.keys.size() == 3 : c.insertBefore;
    EXPECT_EQ(Ed.Active.InsertMode, insertAfter);
    EXPECT_EQ(Ed.Active.InsertStatus, insertAfter ? "Isrt" : "OvrW");
    EXPECT_EQ(ScreenText(25, 45, 48), Ed.Active.InsertStatus);
    FreeActiveText();
  }
}

// Leaving puts the text cursor on the last cell worked on and repaints the
// screen: nothing of the byte editor is left on it.
TEST_F(ByteEditorTest, LeavingRepaintsAndKeepsTheCursor) {
  for (KeyCode leave : {Key::Esc, Key::CtrlF7}) {
    Text({"one", "two", "three"}, 1, 1);
    Repaint(RepaintArea::Both);
    const std::vector<uint8_t> before(VideoMemory, VideoMemory + sizeof VideoMemory);
    HeadlessKeys({Key::Down, Key::Right, Key::Right, '7', leave});
    ByteEditor();
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_EQ(std::vector<uint8_t>(VideoMemory, VideoMemory + sizeof VideoMemory), before);
    EXPECT_EQ(Cursor.col, 3);
    EXPECT_EQ(Cursor.row, 2);
    EXPECT_EQ(Ed.Active.CurLine, LineNo(2));
    FreeActiveText();
  }
}

// From the main loop: Ctrl-F7 and Esc leave the editing screen whole, the
// clock on row 24 included, before the next key is read.
TEST_F(ByteEditorTest, TheMainLoopsScreenIsWholeAgainAfterwards) {
  Text({"abc"});
  HeadlessKeys({'x'});
  MainLoopStep();  // the clock is shown while the key waits
  const std::string clock = ScreenText(24, 63, 80);
  ASSERT_EQ(clock, ClockText());
  HeadlessKeys({Key::CtrlF7, '6', '5', Key::Enter, Key::Esc, 'y'});
  MainLoopStep();
  MainLoopStep();
  EXPECT_EQ(Texts(), std::vector<std::string>{"xAyabc"});
  EXPECT_EQ(ScreenText(24, 63, 80), clock);
  EXPECT_EQ(ScreenText(24, 1, 10), "TEST.TXT  ");
}

// At the window's last column the view moves on as the stroke is typed;
// the stroke down still lands under the corner.
TEST_F(ByteEditorTest, DrawAtTheWindowsRightEdge) {
  Text({std::string(78, ' ') + "\xC4", "", ""}, 80, 1);
  Run({Key::F3, Key::F3, Key::Down, Key::Right, Key::Down});
  // The corner at column 80 is not joined to anything right of the screen;
  // each stroke typed at the last column moves the view on by one.
  EXPECT_EQ(Texts(), (std::vector<std::string>{std::string(78, ' ') + "\xC4\xBF",
                                               std::string(79, ' ') + "\xC0\xBF", ""}));
  EXPECT_EQ(Ed.Active.LeftCol, 3);
  EXPECT_EQ(CurrentColumn(), 81);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ByteEditorTest, DrawInAFullLine) {
  ASSERT_EQ(Ed.MaxLineLen, 120);
  Text({std::string(120, 'x'), std::string(120, 'y'), ""});
  SetLeftCol(Ed.Active, 41);
  Repaint(RepaintArea::Both);
  GotoXY(80, 1);  // text column 120, the last
  // The strokes at the last column cannot move on: a stroke Left is drawn
  // there and the cursor then goes one column left, not two.
  Run({Key::F3, Key::F3, Key::Down, Key::Right, Key::Left});
  EXPECT_EQ(Texts(), (std::vector<std::string>{std::string(119, 'x') + "\xB3", std::string(119, 'y') + "\xD9", ""}));
  EXPECT_EQ(CurrentColumn(), 119);
  EXPECT_EQ(WhereY(), 2);
  // ASCII in insert mode: the full line refuses the character.
  Text({std::string(120, 'x')});
  SetLeftCol(Ed.Active, 41);
  GotoXY(70, 1);
  Run(Code("65"));
  EXPECT_EQ(Texts(), std::vector<std::string>{std::string(120, 'x')});
}

// Drawing over a marked block keeps its columns; the cells keep the
// block's colour when the highlight leaves them.
TEST_F(ByteEditorTest, DrawOverABlock) {
  Text({"abcdefgh", "ijklmnop"});
  Mark(1, 2, 1, 7);
  Repaint(RepaintArea::Both);
  GotoXY(3, 1);
  Run({Key::F3, Key::F3, Key::Right, Key::Right, Key::F6, Key::Left});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ab\xC4\xC4" "efgh", "ijklmnop"}));
  EXPECT_EQ(Ed.BlockStartCol, 2);
  EXPECT_EQ(Ed.BlockEndCol, 7);
  for (int c = 2; c <= 7; ++c)
    EXPECT_EQ(AttrAtEnd(c, 1), c == 4 ? Settings.ByteEditColor : Settings.BlockColor) << c;
  EXPECT_EQ(AttrAtEnd(8, 1), Settings.TextColor);
  // Typing a code into the block in insert mode moves its end on.
  GotoXY(2, 1);
  Run(Code("65"));
  EXPECT_EQ(LineText(LineNo(1)), "aAb\xC4\xC4" "efgh");
  EXPECT_EQ(Ed.BlockEndCol, 8);
}

// A vertical line drawn down a text larger than memory: the lines page in
// and out of the overflow file while the pen is down, and every stroke is
// in the saved file.
TEST_F(ByteEditorTest, DrawWhilePagingThroughATextLargerThanMemory) {
  UseOverflowStore();
  std::vector<std::string> lines;
  for (int i = 1; i <= 400; ++i) lines.push_back("line " + std::to_string(i));
  WriteFile("big.txt", Joined(lines));
  LeaveRoomFor(120);
  ASSERT_TRUE(LoadFromCommandLine("BIG.TXT"));
  ASSERT_GT(Ed.Active.NextFileLine, 0) << "the text must not fit in memory";
  Repaint(RepaintArea::Both);
  GotoXY(5, 1);
  // One Down at a time, as a person presses them: paging drops the keys
  // typed ahead.
  std::deque<std::vector<KeyCode>> steps(300, std::vector<KeyCode>{Key::Down});
  steps.push_back({Key::Esc});
  GiveWhenDry(steps);
  HeadlessKeys({Key::F3, Key::F3});
  ByteEditor();
  HeadlessOnDry(nullptr);
  EXPECT_EQ(DrySeen.size(), 301u);
  EXPECT_GT(Ed.Active.LinesBefore, 0) << "the lines at the top went out to the overflow file";
  HeadlessKeys({Key::Enter});
  ASSERT_EQ(SaveCommand(), SaveOutcome::Saved);
  std::string expected;
  for (int i = 1; i <= 400; ++i) {
    std::string l = lines[static_cast<size_t>(i - 1)];
    if (i <= 300) l = l.substr(0, 4) + "\xB3" + (l.size() > 5 ? l.substr(5) : "");
    expected += l + "\r\n";
  }
  const std::string saved = Bytes("big.txt");
  EXPECT_TRUE(saved == expected) << "saved " << saved.size() << " bytes, first difference at byte "
                                 << std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end()).first -
                                        saved.begin();
}

// The tools the byte editor opens lie over it and give its screen back, the
// cursor waiting in the field again; a tool that cannot open (the saved-
// screen stack is full) leaves the status row as it was after its message.
TEST_F(ByteEditorTest, ToolsOpenOverTheByteEditor) {
  const struct {
    const char* what;
    KeyCode open, close;
    int cornerCol, cornerRow;  // the tool's upper-left corner
  } cases[] = {
      {"help page 5", Key::F1, 'x', 13, 7},
      {"ASCII table (F2)", Key::F2, 'x', Settings.AsciiX, Settings.AsciiY},
      {"ASCII table (Ctrl-F1)", Key::CtrlF1, 'x', Settings.AsciiX, Settings.AsciiY},
      {"calculator (F5)", Key::F5, Key::Esc, Settings.CalcX, Settings.CalcY},
      {"calculator (Ctrl-F8)", Key::CtrlF8, Key::Esc, Settings.CalcX, Settings.CalcY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Text({"abc"}, 2, 1);
    GiveWhenDry({{'4'}, {c.open}, {c.close}, {Key::Esc}});
    ByteEditor();
    ASSERT_EQ(DrySeen.size(), 4u);
    EXPECT_EQ(CharOf(DrySeen[2], c.cornerCol, c.cornerRow), 0xC9);
    EXPECT_EQ(DrySeen[3].screen, DrySeen[1].screen);
    EXPECT_EQ(DrySeen[3].cursor.col, 33);  // after the digit typed
    EXPECT_EQ(DrySeen[3].cursor.row, 24);
    EXPECT_EQ(SaveDepth(), 0);
    FreeActiveText();
  }
  Text({"abc"}, 2, 1);
  Ed.Active.FileName = "NOTES.TXT";
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(SaveScreen(1, 1, 2, 2));
  for (KeyCode open : {Key::F1, Key::F2, Key::F5}) {
    GiveWhenDry({{open}, {Key::Esc}});
    ByteEditor();
    ASSERT_EQ(DrySeen.size(), 2u);
    EXPECT_EQ(DrySeen[1].screen, DrySeen[0].screen) << open;
  }
  for (int k = 0; k < 3; ++k) RestoreScreen(1, 1, 2, 2);
}

// A file with LF line ends keeps them; the codes typed are its bytes.
TEST_F(ByteEditorTest, CodesInAFileWithLfLineEnds) {
  WriteFile("test.txt", "xyz\nsecond\n");
  ASSERT_TRUE(LoadFromCommandLine("TEST.TXT"));
  Repaint(RepaintArea::Both);
  Place(1, 1, 2, 1);
  Run({'0', Key::Enter, '2', '5', '5', Key::Enter, Key::F3, 'C', 'D', Key::Enter, 'D', Key::Enter});
  Save();
  // A file of ASCII with LF line ends is a UTF-8 text: the codes type their
  // PC characters (no-break space, double line) as UTF-8.
  EXPECT_EQ(Bytes("test.txt"), std::string("x\0\xC2\xA0\xE2\x95\x90yz\nsecond\n", 17));
  EXPECT_EQ(Reloaded(), (std::vector<std::string>{std::string("x\0\x80\x81yz", 6), "second"}));
}

// Only cells of the active window join a stroke: on the window's last row
// the status row below (which shows the character under the cursor, here a
// vertical line) is no neighbour.
TEST_F(ByteEditorTest, TheStatusRowIsNoNeighbour) {
  std::vector<std::string> lines(22, "");
  lines.push_back(std::string(13, ' ') + "\xB3\xC4");
  Text(lines, 14, 23);
  GiveWhenDry({{Key::Up}, {Key::Esc}});
  HeadlessKeys({Key::F3, Key::F3});
  ByteEditor();
  ASSERT_EQ(DrySeen.size(), 2u);
  EXPECT_EQ(CharOf(DrySeen[0], 14, 24), 0xB3) << "the status row shows the vertical line under the cursor";
  EXPECT_EQ(Texts().back(), std::string(13, ' ') + "\xC0\xC4");
}
