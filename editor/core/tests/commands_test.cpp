// The main loop and the commands the core performs itself, driven by key
// scripts: cells, state and the key ring out.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/dosname.h"
#include "common/video.h"
#include "config/config_block.h"
#include "editor/core/commands.h"
#include "editor/core/paint.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/screen/memory_figures.h"

namespace {

// The usual test builds a text, queues keys, lets the main loop use them up and then compares
// screen cells, Ed and the text. A prompt that is still open can't be seen after a normal run, so
// those tests let the script run dry inside it and look at the screen after the exception.
class CommandsTest : public EditorTest {
 protected:
  // Runs the main loop over a key script until it is used up or the user quits.
  void Run(std::initializer_list<KeyCode> keys) {
    HeadlessKeys(keys);
    RunScript();
  }
  // Stops after the step that uses the last key or asks to quit. A command that needs a further
  // key throws HeadlessScriptDry from inside the step. While Ed.QuitRequested stays true a later
  // call performs no step at all, so a test that goes on after a quit must clear it first.
  void RunScript() {
    while (HeadlessKeysLeft() > 0 && !Ed.QuitRequested) MainLoopStep();
  }
  void Lines(int n) { MakeText(Numbered(n)); }
  // Pads to the full 80 columns of a row. The text must not be longer than that: 80 - s.size() is
  // unsigned and would wrap round to a huge count.
  static std::string Row24Text(const std::string& s) { return s + std::string(80 - s.size(), ' '); }
};

TEST_F(CommandsTest, TableIsOrderedAndEveryEntryHasAProcedure) {
  // Without this an empty table would pass, since the loop below would check nothing.
  ASSERT_GT(CommandCount, 0);
  for (int i = 0; i < CommandCount; ++i) {
    EXPECT_NE(CommandTable[i].run, nullptr) << CommandTable[i].key;
    if (i > 0) {
      // Strictly ascending, so two entries with the same code fail too.
      EXPECT_LT(CommandTable[i - 1].code, CommandTable[i].code) << CommandTable[i].key;
    }
  }
}

TEST_F(CommandsTest, KeyRingRecordsBareScanCodes) {
  const struct {
    KeyCode key;
    uint16_t slot;
  } cases[] = {{Key::F1, 59}, {'a', 97}, {Key::CtrlPgUp, 132}, {Key::Esc, 27}};
  for (const auto& c : cases) {
    // Back to slot 1 for each case, so that the checks below can name fixed slots.
    Ed.KeyRingNext = 1;
    RecordKey(KeyMapEntry(c.key));
    EXPECT_EQ(Ed.KeyRing[1], c.slot) << c.key;
    EXPECT_EQ(Ed.KeyRingNext, 2);
  }
}

// The ring keeps an extended key without its 0x100 bit: Ctrl-F10 arrives as 359 and is stored as
// 103. Ctrl-L has no such bit and stays 12. LinkWindows shows that the key was also performed, not
// just recorded.
TEST_F(CommandsTest, MainLoopTranslatesRecordsAndPerforms) {
  MakeText({""});
  Run({Key::CtrlF10, Key::CtrlL});
  EXPECT_EQ(Ed.KeyRing[1], 359 ^ 0x100);
  EXPECT_EQ(Ed.KeyRing[2], 12);
  EXPECT_EQ(Ed.KeyRingNext, 3);
  EXPECT_TRUE(Ed.LinkWindows);
  // A KeyCode above 388 is not a command and is not recorded.
  Run({static_cast<KeyCode>(400)});
  EXPECT_EQ(Ed.KeyRingNext, 3);
}

// Slots run from 1 to 25, so the 26th key overwrites slot 1 and the next one is due in slot 2.
// Slots 2 and 25 still hold their first keys.
TEST_F(CommandsTest, KeyRingWrapsAfter25) {
  for (uint16_t c = 1; c <= 26; ++c) RecordKey(c);
  EXPECT_EQ(Ed.KeyRing[1], 26);
  EXPECT_EQ(Ed.KeyRing[2], 2);
  EXPECT_EQ(Ed.KeyRing[25], 25);
  EXPECT_EQ(Ed.KeyRingNext, 2);
}

// Two slots are filled by hand and the loop itself records Ctrl-F4 in slot 3 before the list is
// drawn, which is why the list already contains it and calls it the last key. Slot 2 holds 331
// without its 0x100 bit, 75, shown as hex 4B.
TEST_F(CommandsTest, ShowKeyRingListsSlotsAndTheLastOne) {
  MakeText({"text"});
  FASTDISPLAY(1, 1, 7, "before");
  Ed.KeyRing[1] = 59;
  Ed.KeyRing[2] = 331 ^ 0x100;
  Ed.KeyRingNext = 3;
  HeadlessKeys({Key::CtrlF4});
  EXPECT_THROW(RunScript(), HeadlessScriptDry);  // waiting for the key that closes the list
  EXPECT_EQ(ScreenText(1, 1, 25), "      01. 059   Hex: 003B");
  EXPECT_EQ(ScreenText(2, 1, 25), "      02. 075   Hex: 004B");
  EXPECT_EQ(ScreenText(25, 1, 25), "      25. 000   Hex: 0000");
  EXPECT_EQ(ScreenText(3, 1, 25), "      03. 097   Hex: 0061");  // Ctrl-F4 itself
  EXPECT_EQ(ScreenText(5, 50, 65), "Last key was #3 ");
  EXPECT_EQ(CellAttr(1, 1), 15);
  EXPECT_EQ(CellAttr(80, 1), 0);
}

// "before" is written over the row that holds "text". Its return shows that the saved screen was
// put back, as a repaint of the window would have brought up "text" instead.
TEST_F(CommandsTest, ShowKeyRingClosesOnAnyKey) {
  MakeText({"text"});
  FASTDISPLAY(1, 1, 7, "before");
  Run({Key::CtrlF4, 'x'});
  EXPECT_EQ(ScreenText(1, 1, 6), "before");
  EXPECT_EQ(SaveDepth(), 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"text"});  // the key was not typed
}

TEST_F(CommandsTest, ShowKeyRingNamesSlot25WhenTheRingIsAtItsStart) {
  MakeText({""});
  Ed.KeyRingNext = 1;
  // Called directly because the main loop would first record a key and move KeyRingNext on to 2.
  // With the ring at slot 1 the last key is the one before it, which wraps round to 25.
  EXPECT_THROW(ShowKeyRing(), HeadlessScriptDry);
  EXPECT_EQ(ScreenText(5, 50, 65), "Last key was #25");
}

TEST_F(CommandsTest, ClockShowsTimeAndDateInItsOwnColour) {
  MakeText({""});
  Run({Key::CtrlL});
  EXPECT_EQ(ScreenText(24, 63, 80), "09:15:05  12/22/26");
  for (int c = 63; c <= 80; ++c) EXPECT_EQ(CellAttr(c, 24), 0x30) << c;
  // Within the same second the clock is not written again.
  FASTDISPLAY(63, 24, 7, "xx");
  Run({Key::CtrlL});
  EXPECT_EQ(ScreenText(24, 63, 64), "xx");
  // The clock is set in milliseconds since midnight: 86399 seconds times 1000 is the last second
  // of the day.
  HeadlessSetClock(((23 * 60 + 59) * 60 + 59) * 1000);
  Run({Key::CtrlL});
  EXPECT_EQ(ScreenText(24, 63, 80), "23:59:59  12/22/26");
  EXPECT_EQ(ClockText(), "23:59:59  12/22/26");
}

TEST_F(CommandsTest, PositionNumbersAreShownBeforeEachKey) {
  Lines(20);
  Ed.Active.TopLine = LineNo(3);
  Ed.Active.CurLine = LineNo(4);
  GotoXY(5, 2);
  Run({Key::CtrlL});
  EXPECT_EQ(ScreenText(25, 50, 64), "Tos=3   Cp=4   ");
  EXPECT_EQ(ScreenText(25, 69, 72), "5   ");
  EXPECT_EQ(ScreenText(25, 77, 78), "2 ");
}

// One run of the go-to prompt: a text of the given number of lines, the line the cursor starts on,
// the keys, and the number of the line expected on the window's first row afterwards.
struct GoToCase {
  const char* name;
  int lines;
  int startLine;
  std::vector<KeyCode> keys;
  int top;
};

TEST_F(CommandsTest, GoToLineOrPercentage) {
  const GoToCase cases[] = {
      {"P 50 of 9 lines", 9, 1, {Key::CtrlG, 'P', '5', '0', Key::Enter}, 5},
      {"p 4.5 of 100 lines rounds half up", 100, 1, {Key::CtrlG, 'p', '4', '.', '5', Key::Enter}, 5},
      {"P 250 stops at the last line", 10, 1, {Key::CtrlG, 'P', '2', '5', '0', Key::Enter}, 10},
      {"L 500 of 100 lines", 100, 1, {Key::CtrlG, 'L', '5', '0', '0', Key::Enter}, 100},
      {"l 7", 100, 50, {Key::CtrlG, 'l', '7', Key::Enter}, 7},
      {"L 0 goes to the first line", 20, 9, {Key::CtrlG, 'L', '0', Key::Enter}, 1},
      {"L -5 goes to the first line", 20, 9, {Key::CtrlG, 'L', '-', '5', Key::Enter}, 1},
      {"L with a typing slip", 20, 9, {Key::CtrlG, 'L', '1', '8', Key::Backspace, '2', Key::Enter}, 12},
      {"L abc keeps the current line", 20, 9, {Key::CtrlG, 'L', 'a', 'b', 'c', Key::Enter}, 9},
      {"L then Esc keeps the current line", 20, 9, {Key::CtrlG, 'L', '3', Key::Esc}, 9},
      {"Esc puts the current line on top", 20, 9, {Key::CtrlG, Key::Esc}, 9},
  };
  for (const GoToCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreeActiveText();
    HeadlessStart();
    Lines(c.lines);
    Ed.Active.TopLine = LineNo(c.startLine > 3 ? c.startLine - 3 : 1);
    Ed.Active.CurLine = LineNo(c.startLine);
    GotoXY(4, Ed.Active.CurLine->number - Ed.Active.TopLine->number + 1);
    for (KeyCode k : c.keys) HeadlessKeys({k});
    RunScript();
    ASSERT_NE(Ed.Active.TopLine, nullptr);
    EXPECT_EQ(Ed.Active.TopLine->number, c.top);
    EXPECT_EQ(Ed.Active.CurLine, Ed.Active.TopLine);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    const std::string label = "line " + std::to_string(c.top);
    EXPECT_EQ(ScreenText(1, 1, static_cast<int>(label.size()) + 1), label + " ");
    EXPECT_EQ(ScreenText(24, 1, 20), Row24Text("TEST.TXT").substr(0, 20));
  }
}

TEST_F(CommandsTest, GoToEchoesTheOptionAndTheNumber) {
  Lines(30);
  HeadlessKeys({Key::CtrlG, 'L', '2', '5'});
  EXPECT_THROW(RunScript(), HeadlessScriptDry);
  EXPECT_EQ(ScreenText(24, 1, 21), "Percent/Line no.: L25");
  // The prompt and the echo fill 21 columns, so the cursor waits in column 22.
  EXPECT_EQ(WhereX(), 22);
}

TEST_F(CommandsTest, MemoryReport) {
  MakeText({""});
  CaptureMessages();
  Run({Key::CtrlK});
  // The report is gone from the row once the command returns, so it is checked in the copy taken
  // while the message was being held.
  ASSERT_EQ(RowsAtDelay.size(), 1u);
  // The operating system's figure moves on its own; the heap's does not.
  const std::string head = "Work Space Avail: " + std::to_string(FreeHeapKB()) + "K **  DOS Space Avail: ";
  const std::string& row = RowsAtDelay[0];
  ASSERT_EQ(row.substr(0, head.size()), head);
  // Index of the first character after the second figure. It must lie beyond the head, or there
  // was no digit at all.
  size_t digits = row.find_first_not_of("0123456789", head.size());
  ASSERT_NE(digits, std::string::npos);
  EXPECT_GT(digits, head.size());
  // The index counts from 0, so this covers the rest of the row up to column 62: the K and then
  // blanks.
  EXPECT_EQ(row.substr(digits, 62 - digits), "K" + std::string(62 - digits - 1, ' '));  // the clock follows
  EXPECT_GT(std::stol(row.substr(head.size())), 0);
  EXPECT_EQ(HeadlessBeeps(), 0);
  EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");  // the standing text is back
}

TEST_F(CommandsTest, CtrlTTogglesFileLineNumbersOnlyWithOverflowFiles) {
  MakeText({""});
  Settings.UseOverflow = true;
  Settings.FileLineNumbers = false;
  Run({Key::CtrlT});
  EXPECT_TRUE(Settings.FileLineNumbers);
  Run({Key::CtrlT});
  EXPECT_FALSE(Settings.FileLineNumbers);
  // The switch is off at this point, so a Ctrl-T that ignored UseOverflow would turn it on and
  // fail the last check.
  Settings.UseOverflow = false;
  Run({Key::CtrlT});
  EXPECT_FALSE(Settings.FileLineNumbers);
}

TEST_F(CommandsTest, CtrlF10TogglesTheLinkMark) {
  MakeText({""});
  Run({Key::CtrlF10});
  EXPECT_TRUE(Ed.LinkWindows);
  EXPECT_EQ(ScreenText(25, 79, 80), "Lk");
  EXPECT_EQ(CellAttr(79, 25), Settings.ControlColor);
  Run({Key::CtrlF10});
  EXPECT_FALSE(Ed.LinkWindows);
  EXPECT_EQ(ScreenText(25, 79, 80), "  ");
}

TEST_F(CommandsTest, F10WithoutShellPermission) {
  MakeText({""});
  Settings.DosShell = false;
  CaptureMessages();
  Run({Key::F10});
  ASSERT_EQ(RowsAtDelay.size(), 1u);
  EXPECT_EQ(RowsAtDelay[0].substr(0, 30), Row24Text(" DOS Shell not allowed!").substr(0, 30));
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");
}

// The end is set with the cursor just after the block, so the stored end column is one less than
// the cursor's: 6 gives 5. On one line the block is marked when that column isn't before the start
// column, so start 3 with cursor 3 gives end 2 and no block. On a later line an end column of 0 is
// valid: the block stops before that line's first character.
TEST_F(CommandsTest, BlockStartAndEnd) {
  struct Case {
    const char* name;
    int startLine, startCol, endLine, endCol;  // cursor positions (text columns)
    const char* endFile;
    bool marked;
    int blockEndCol;
  };
  const Case cases[] = {
      {"one line, 3 to before 6", 2, 3, 2, 6, "TEST.TXT", true, 5},
      {"end set on the start column", 2, 3, 2, 3, "TEST.TXT", false, 2},
      {"end set just after the start", 2, 3, 2, 4, "TEST.TXT", true, 3},
      {"three lines", 1, 5, 3, 1, "TEST.TXT", true, 0},
      {"end before start", 3, 1, 2, 5, "TEST.TXT", false, 4},
      {"ends in files of different names", 1, 1, 3, 1, "OTHER.TXT", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeActiveText();
    HeadlessStart();
    // Block ends live in Ed and would carry over from the case before. The end follows a new start
    // here because no end has been set yet.
    ResetEditor();
    MakeText({"abcdefgh", "123456789", "ABCDEFGHIJ"});
    Ed.Active.CurLine = LineNo(c.startLine);
    GotoXY(c.startCol, c.startLine);
    Run({Key::F9, 's'});
    EXPECT_EQ(Ed.BlockStart, LineNo(c.startLine));
    EXPECT_EQ(Ed.BlockEnd, LineNo(c.startLine));  // the end follows a start set first
    EXPECT_EQ(Ed.BlockStartCol, c.startCol);
    EXPECT_FALSE(Ed.Active.BlockMarked);
    // Renaming the active file between the two ends stands in for a second file: the ends are
    // compared by the file name noted with each. The row's standing text is changed with it, since
    // the last check expects the new name there.
    Ed.Active.FileName = c.endFile;
    SetStandingText(c.endFile);
    Ed.Active.CurLine = LineNo(c.endLine);
    GotoXY(c.endCol, c.endLine);
    Run({Key::F9, 'E'});
    EXPECT_EQ(Ed.BlockEnd, LineNo(c.endLine));
    EXPECT_EQ(Ed.BlockEndCol, c.blockEndCol);
    EXPECT_EQ(Ed.Active.BlockMarked, c.marked);
    EXPECT_EQ(ScreenText(24, 1, 10), Row24Text(c.endFile).substr(0, 10));
  }
}

// The start at column 2 and the cursor at column 5 mark columns 2 to 4, so the cells on both sides
// must keep the text colour. The other file's mark is already gone after the start alone, before
// there is a new block.
TEST_F(CommandsTest, MarkedBlockIsPaintedAndSettingAnEndClearsTheOtherFilesBlock) {
  MakeText({"abcdefgh"});
  Ed.Other.BlockMarked = true;
  GotoXY(2, 1);
  Run({Key::F9, 'S'});
  EXPECT_FALSE(Ed.Other.BlockMarked);
  GotoXY(5, 1);
  Run({Key::F9, 'E'});
  ASSERT_TRUE(Ed.Active.BlockMarked);
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(CellAttr(c, 1), c >= 2 && c <= 4 ? Settings.BlockColor : Settings.TextColor) << c;
}

TEST_F(CommandsTest, MenuAsksAgainAfterHelp) {
  MakeText({"abc"});
  GotoXY(2, 1);
  // F1 does not end the menu: the next key is still the menu's, not typed.
  Run({Key::F9, Key::F1, Key::F1, 's'});
  EXPECT_EQ(Ed.BlockStart, Ed.Active.TopLine);
  EXPECT_EQ(Ed.BlockStartCol, 2);
  EXPECT_EQ(Texts(), std::vector<std::string>{"abc"});
  EXPECT_EQ(ScreenText(24, 1, 10), Row24Text("TEST.TXT").substr(0, 10));
}

// Prompts are padded to 28 columns, which also covers what the standing text left there. Each menu
// is opened twice: once with no second key, to see the prompt, and once with a key it doesn't
// know, which must close it silently with text and block untouched.
TEST_F(CommandsTest, MenusShowTheirPromptAndIgnoreUnknownKeys) {
  const struct {
    KeyCode menu;
    const char* prompt;
  } menus[] = {{Key::F6, "Option (F,H,V,F1):          "},
               {Key::F7, "Option (F,N,P,F1):          "},
               {Key::F8, "Option (R,N,P,F1):          "},
               {Key::F9, "Option (S,E,C,M,D,P,F1):    "},
               {Key::AltA, "Misc functions (D,U,L,S,F1):"}};
  for (const auto& m : menus) {
    SCOPED_TRACE(m.prompt);
    FreeActiveText();
    HeadlessStart();
    MakeText({"abc"});
    HeadlessKeys({m.menu});
    EXPECT_THROW(RunScript(), HeadlessScriptDry);  // waiting for the second key
    EXPECT_EQ(ScreenText(24, 1, 28), m.prompt);
    EXPECT_EQ(CellAttr(1, 24), Settings.ControlColor);


    HeadlessStart();
    Run({m.menu, 'z'});  // a key the menu does not know
    EXPECT_EQ(ScreenText(24, 1, 28), Row24Text("TEST.TXT").substr(0, 28));
    EXPECT_EQ(Texts(), std::vector<std::string>{"abc"});
    EXPECT_FALSE(Ed.Active.Modified);
    EXPECT_FALSE(Ed.Active.BlockMarked);
    EXPECT_EQ(Ed.BlockStart, nullptr);
    EXPECT_EQ(HeadlessBeeps(), 0);
  }
}

// The expected directions alternate, so each case has to change what the one before left behind; a
// command that didn't set the direction at all would fail.
TEST_F(CommandsTest, FindAndReplaceMenusSetTheDirection) {
  MakeText({""});
  const struct {
    KeyCode menu, key;
    bool forward;
  } cases[] = {{Key::F7, 'p', false}, {Key::F7, 'F', true}, {Key::F8, 'P', false},
               {Key::F8, 'n', true},  {Key::F7, 'P', false}, {Key::F8, 'r', true}};
  for (const auto& c : cases) {
    // A new search asks for its string and options: empty answers, nothing searched.
    if (c.key == 'F' || c.key == 'r')
      Run({c.menu, c.key, Key::Enter, Key::Enter});
    else
      Run({c.menu, c.key});
    EXPECT_EQ(Ed.SearchForward, c.forward) << c.menu << " " << c.key;
  }
}

TEST_F(CommandsTest, ScreenMenuNeedsASecondFile) {
  MakeText({""});
  CaptureMessages();
  Run({Key::F6, 'h'});
  ASSERT_EQ(RowsAtDelay.size(), 1u);
  EXPECT_EQ(RowsAtDelay[0].substr(0, 28), "Secondary file not loaded!  ");
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_EQ(Ed.ScreenMode, Mode::Full);
  EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");
}

// Deleting at column 3 takes that column out of every line that reaches it: "abcd  " becomes "abd
// " while "ab" is too short and stays. Column 10 lies past all lines, so nothing changes and the
// text isn't marked as modified. Lower case marks it even though these lines were lower case
// already. Stripping removes blanks at the line ends and leaves the one inside "12 4".
TEST_F(CommandsTest, MiscFunctions) {
  struct Case {
    KeyCode key;
    int cursorCol;
    std::vector<std::string> after;
    bool modified;
  };
  const Case cases[] = {
      {'d', 3, {"ab", "abd  ", "124 "}, true},
      {'D', 10, {"ab", "abcd  ", "12 4 "}, false},
      {'U', 1, {"AB", "ABCD  ", "12 4 "}, true},
      {'l', 1, {"ab", "abcd  ", "12 4 "}, true},
      {'S', 1, {"ab", "abcd", "12 4"}, true},
      {'x', 1, {"ab", "abcd  ", "12 4 "}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.key));
    FreeActiveText();
    HeadlessStart();
    MakeText({"ab", "abcd  ", "12 4 "});
    // Cleared so that the value checked below comes from the command alone.
    Ed.Active.Modified = false;
    GotoXY(c.cursorCol, 1);
    Run({Key::AltA, c.key});
    EXPECT_EQ(Texts(), c.after);
    EXPECT_EQ(Ed.Active.Modified, c.modified);
    EXPECT_EQ(ScreenText(1, 1, 2), c.after[0]);  // the window is painted again
    EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");
  }
}

// Unlike the case conversion, stripping marks the text as modified when it has actually removed
// something.
TEST_F(CommandsTest, MiscStripWithNoBlanksLeavesTheFileUnchanged) {
  MakeText({"ab", "cd"});
  Run({Key::AltA, 's'});
  EXPECT_FALSE(Ed.Active.Modified);
}

TEST_F(CommandsTest, EscQuitsAnUnchangedFileWithoutAPrompt) {
  MakeText({"text"});
  Run({Key::Esc});
  EXPECT_TRUE(Ed.QuitRequested);
  EXPECT_EQ(HeadlessKeysLeft(), 0);
}

TEST_F(CommandsTest, F4QuitsAfterChangesAreDropped) {
  MakeText({"text"});
  Ed.Active.Modified = true;
  HeadlessKeys({Key::F4});
  // The question is abandoned by the exception before it is answered, so the changes are still
  // marked and the second F4 below asks again.
  EXPECT_THROW(RunScript(), HeadlessScriptDry);
  EXPECT_EQ(ScreenText(24, 1, 28), "Save changes (y/n):         ");
  EXPECT_FALSE(Ed.QuitRequested);
  HeadlessStart();
  Run({Key::F4, 'n'});
  EXPECT_TRUE(Ed.QuitRequested);
  EXPECT_FALSE(Ed.Active.Modified);
}

TEST_F(CommandsTest, EscAtTheSaveQuestionKeepsEditing) {
  MakeText({"text"});
  Ed.Active.Modified = true;
  // Overwrites the text's row, so that finding "text" there again proves a repaint.
  FASTDISPLAY(1, 1, 7, "junk");
  // The first Esc asks to quit and the second answers the save question.
  Run({Key::Esc, Key::Esc});
  EXPECT_FALSE(Ed.QuitRequested);
  EXPECT_TRUE(Ed.Active.Modified);
  EXPECT_EQ(ScreenText(1, 1, 4), "text");  // repainted
  EXPECT_EQ(ScreenText(25, 1, 7), "F1-Help");
  EXPECT_EQ(Texts(), std::vector<std::string>{"text"});
}

// A save given up at its file-name prompt leaves the text changed: quit and
// load say so and keep the file.
TEST_F(CommandsTest, QuitAndLoadStopWhenTheChangesWereNotSaved) {
  for (KeyCode command : {Key::Esc, Key::F4, Key::F2}) {
    SCOPED_TRACE(command);
    FreeActiveText();
    HeadlessStart();
    // The captured rows pile up over the rounds, and the check below expects exactly one.
    RowsAtDelay.clear();
    MakeText({"text"});
    Ed.Active.Modified = true;
    CaptureMessages();
    Run({command, 'y', Key::Esc});  // Esc at "Save file: "
    ASSERT_EQ(RowsAtDelay.size(), 1u);
    EXPECT_EQ(RowsAtDelay[0].substr(0, 28), "Changes not saved...        ");
    EXPECT_EQ(HeadlessBeeps(), 1);
    EXPECT_FALSE(Ed.QuitRequested);
    EXPECT_TRUE(Ed.Active.Modified);
    EXPECT_EQ(Texts(), std::vector<std::string>{"text"});
    EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");
    EXPECT_EQ(ScreenText(25, 1, 7), "F1-Help");  // repainted
    // Hands the screen back to the headless presenter before the next round sets up capturing
    // again.
    SetPresenter(&HeadlessPresenter());
  }
}

// F2 after an edit: N at "Save changes (y/n):" gives the changes up only when
// another file is loaded; a load given up keeps the edited text with its
// changes marked, so that the next quit asks again.
TEST_F(CommandsTest, ChangesGivenUpAtTheQuestionAreDroppedOnlyWhenTheLoadGoesAhead) {
  EnterTempDir();
  struct Case {
    const char* what;
    KeyCode answer;
    std::vector<std::string> atPrompt;  // typed at "Enter Filename: ", each then Enter; "" is Esc
    bool modified;
    std::vector<std::string> text;
    bool quitAsks;  // Esc afterwards asks "Save changes (y/n):"
  };
  // With Y the text is saved before the name is asked for, so giving up the load leaves nothing to
  // ask about at the quit. With N the mark must survive until another file really replaces the
  // text. An invalid name leaves the prompt open, which is why "a*b" needs an Esc after it. Esc at
  // the question ends the command before any name prompt, so nothing is typed there.
  const std::vector<Case> cases = {
      {"Y, then Esc at the name", 'y', {""}, false, {"XYZtext"}, false},
      {"Y, then an invalid name and Esc", 'y', {"a*b", ""}, false, {"XYZtext"}, false},
      {"Y, then another file", 'y', {"other.txt"}, false, {""}, false},
      {"N, then Esc at the name", 'n', {""}, true, {"XYZtext"}, true},
      {"N, then an invalid name and Esc", 'n', {"a*b", ""}, true, {"XYZtext"}, true},
      {"N, then another file", 'n', {"other.txt"}, false, {""}, false},
      {"Esc at the question", Key::Esc, {}, true, {"XYZtext"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeActiveText();
    HeadlessStart();
    // The file saved by an earlier case must be gone, or it could satisfy the check of the saved
    // bytes in this one.
    std::filesystem::remove("test.txt");
    MakeText({"text"});
    // Real typing makes the change, so the mark is set by the editor itself and the text becomes
    // "XYZtext".
    HeadlessKeys({'X', 'Y', 'Z', Key::F2, c.answer});
    if (c.answer == 'y') HeadlessKeys({Key::Enter});  // "Save file: " under the name proposed
    for (const std::string& typed : c.atPrompt) {
      if (typed.empty()) {
        HeadlessKeys({Key::Esc});
      } else {
        HeadlessType(typed);
        HeadlessKeys({Key::Enter});
      }
    }
    RunScript();
    EXPECT_EQ(Ed.Active.Modified, c.modified);
    EXPECT_EQ(Texts(), c.text);
    EXPECT_EQ(ScreenText(1, 1, static_cast<int>(c.text[0].size())), c.text[0]);
    if (c.answer == 'y') {
      std::ifstream in("test.txt", std::ios::binary);
      // Read as raw bytes, because the line end written after the last line is part of what is
      // checked.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "XYZtext\r\n");
    }
    HeadlessKeys({Key::Esc});
    if (c.quitAsks) {
      EXPECT_THROW(RunScript(), HeadlessScriptDry);
      EXPECT_EQ(ScreenText(24, 1, 28), "Save changes (y/n):         ");
      EXPECT_FALSE(Ed.QuitRequested);
    } else {
      RunScript();
      EXPECT_TRUE(Ed.QuitRequested);
    }
    // RunScript performs no step while this is set, so the next case would leave all its keys
    // unread.
    Ed.QuitRequested = false;
  }
}

// Time moves on while the loop waits for a key, so the clock no longer shows the second it started
// with; the date stays the same.
TEST_F(CommandsTest, WaitingOnADryScriptFailsInsteadOfHanging) {
  MakeText({""});
  EXPECT_THROW(MainLoopStep(), HeadlessScriptDry);
  // The clock kept running meanwhile.
  EXPECT_NE(ScreenText(24, 63, 70), "09:15:05");
  EXPECT_EQ(ScreenText(24, 71, 80), "  12/22/26");
}

TEST_F(CommandsTest, MainLoopEndsOnQuit) {
  MakeText({"text"});
  HeadlessKeys({Key::CtrlL, Key::Esc, 'x'});
  // Runs the real loop instead of RunScript, because its own end condition is being tested: the
  // 'x' after Esc must still be in the queue.
  MainLoop();
  EXPECT_TRUE(Ed.QuitRequested);
  EXPECT_EQ(HeadlessKeysLeft(), 1);  // nothing is read after the quit
}

// Ctrl-C changes the current directory; the test works in a directory of its own.
class ChangeDirTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    // A failed assertion inside a helper returns from the helper alone. This wrapper ends SetUp as
    // well, so the test's directory isn't made when entering the temporary one failed.
    ASSERT_NO_FATAL_FAILURE(EnterTempDir());
    ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0700), 0);
  }
};

// The three rounds share one text and one capture, so message and beep counts add up: none after
// the good change, one message after the unknown name, two after the empty one. The directory is
// made as "sub" and entered as "SUB", so the name is matched without regard to case.
TEST_F(ChangeDirTest, ChangesDirectoryOrSaysWhyNot) {
  MakeText({""});
  CaptureMessages();
  // The temporary directory's name isn't fixed, so the expected path is built from the one found
  // at the start.
  const std::string start = DosCurrentDir();
  HeadlessKeys({Key::CtrlC});
  HeadlessType("SUB");
  HeadlessKeys({Key::Enter});
  RunScript();
  EXPECT_EQ(DosCurrentDir(), start + "\\SUB");
  EXPECT_TRUE(RowsAtDelay.empty());
  EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");

  HeadlessKeys({Key::CtrlC});
  HeadlessType("NOWHERE");
  HeadlessKeys({Key::Enter});
  RunScript();
  ASSERT_EQ(RowsAtDelay.size(), 1u);
  EXPECT_EQ(RowsAtDelay[0].substr(0, 28), "Error fnd in dir/path name! ");
  EXPECT_EQ(DosCurrentDir(), start + "\\SUB");

  HeadlessKeys({Key::CtrlC, Key::Backspace});
  // Together with the first one this makes 81 backspaces, enough to empty a prompt of up to 80
  // characters whatever it proposes, and those beyond its start must do no harm. Enter then gives
  // an empty name.
  for (size_t i = 0; i < 80; ++i) HeadlessKeys({Key::Backspace});
  HeadlessKeys({Key::Enter});
  RunScript();
  ASSERT_EQ(RowsAtDelay.size(), 2u);
  EXPECT_EQ(RowsAtDelay[1].substr(0, 28), "No Drive/Directory entered! ");
  EXPECT_EQ(HeadlessBeeps(), 2);
  EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");
}

}  // namespace
