#include "editor/screen/input_line.h"

#include <vector>

#include "editor/screen/tests/screen_fixture.h"

namespace {

struct InputCase {
  const char* name;
  std::string proposed;
  int maxLen;
  std::vector<KeyCode> keys;
  InputEnd end;
  std::string result;  // the answer as one text
  std::string field;  // the row from the text column on, after editing (10 cells)
};

TEST_F(ScreenTest, InputLineKeyScripts) {
  const std::string esc(1, '\x1B'), f10(1, '\x12');
  const InputEnd E = InputEnd::Enter;
  const InputCase cases[] = {
      {"first key replaces", "ABC", 20, {'x', Key::Enter}, E, "x", "x         "},
      {"backspace first edits", "ABC", 20, {Key::Backspace, 'D', Key::Enter}, E, "ABD", "ABD       "},
      {"left arrow as backspace", "ABC", 20, {Key::Left, Key::Left, 'Q', Key::Enter}, E, "AQ", "AQ        "},
      {"enter keeps proposal", "ABC", 20, {Key::Enter}, E, "ABC", "ABC       "},
      {"esc cancels", "ABC", 20, {'x', 'y', Key::Esc}, InputEnd::Esc, esc, "xy        "},
      {"f10 switches", "ABC", 20, {Key::F10}, InputEnd::F10, f10, "ABC       "},
      {"maximum length", "", 3, {'1', '2', '3', '4', Key::Enter}, E, "123", "123       "},
      {"backspace on empty", "", 5, {Key::Backspace, 'a', 'b', Key::Enter}, E, "ab", "ab        "},
      {"backspace to empty then type", "AB", 5, {Key::Backspace, Key::Backspace, Key::Backspace, 'z', Key::Enter}, E, "z", "z         "},
      {"other keys ignored", "ABC", 20,
       {0xE9, 127, Key::Tab, Key::Home, Key::End, Key::Del, Key::Ins, Key::Right, Key::Up, Key::F1, Key::CtrlF10,
        Key::Enter}, E, "ABC", "ABC       "},
      {"ignored key keeps first-key replace", "ABC", 20, {Key::Home, 'k', Key::Enter}, E, "k", "k         "},
      {"long proposal cut to maximum only by typing", "ABCDEF", 3, {Key::Backspace, 'G', Key::Enter}, E, "ABCDE",
       "ABCDE     "},
      {"full proposal refuses more", "ABC", 3, {Key::Backspace, 'D', 'E', Key::Enter}, E, "ABD", "ABD       "},
      {"empty answer", "ABC", 20, {Key::Backspace, Key::Backspace, Key::Backspace, Key::Enter}, E, "", "          "},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessStart();
    FillPattern();
    GotoXY(33, 7);
    for (KeyCode k : c.keys) HeadlessKeys({k});
    const InputAnswer r = InputLine("Find: ", c.proposed, 1, 24, c.maxLen, 0x30);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.AsText(), c.result);
    if (c.end != InputEnd::Enter) {
      EXPECT_EQ(r.text, "");
    }
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_EQ(WhereX(), 33);
    EXPECT_EQ(WhereY(), 7);
    EXPECT_EQ(ScreenText(24, 1, 6), "Find: ");
    EXPECT_EQ(ScreenText(24, 7, 16), c.field);
    EXPECT_EQ(CellAttr(7, 24), 0x30);
  }
}

TEST_F(ScreenTest, InputLineBlanksItsFieldAndFollowsTheTextWithTheCursor) {
  UseSpy();
  FillPattern();
  auto before = Snapshot();
  GotoXY(5, 5);
  HeadlessKeys({Key::Backspace, '9', Key::Enter});
  // Field from column 66: prompt of 4 and room for 8 blanks columns 66..77.
  const InputAnswer r = InputLine("Pg: ", "66", 66, 24, 8, 0x1E);
  EXPECT_EQ(r.end, InputEnd::Enter);
  EXPECT_EQ(r.text, "69");

  ASSERT_EQ(Spy.atKeyWait.size(), 3u);
  // Before the first key: prompt and proposal shown, the field blank after.
  EXPECT_EQ(TextIn(Spy.atKeyWait[0], 24, 66, 77), "Pg: 66      ");
  EXPECT_EQ(AttrIn(Spy.atKeyWait[0], 77, 24), 0x1E);
  EXPECT_EQ(CharIn(Spy.atKeyWait[0], 78, 24), CharIn(before, 78, 24));
  // Column 66 is past 64: WriteField blanks nothing before it.
  EXPECT_EQ(TextIn(Spy.atKeyWait[0], 24, 1, 65), TextIn(before, 24, 1, 65));
  EXPECT_EQ(ScreenText(24, 66, 77), "Pg: 69      ");
  EXPECT_EQ(WhereX(), 5);
}

TEST_F(ScreenTest, InputLineCursorStandsAfterTheText) {
  // The cursor's place while waiting for each key is the cell after the text.
  UseSpy();
  HeadlessKeys({'a', 'b', Key::Backspace, Key::Enter});
  InputLine("Mask: ", "*.*", 1, 24, 12, 0x30);
  // "Mask: " is 6 wide: after "*.*" col 10, after a col 8, after ab col 9, after Backspace col 8.
  EXPECT_EQ(Spy.cursorColAtKeyWait, (std::vector<int>{10, 8, 9, 8}));
}

// A field that may hold more than the row's cells scrolls: it runs to the
// row's end and shows the end of its text, the cursor on the cell after it
// (the last cell once the text fills the rest); nothing is cut.
TEST_F(ScreenTest, InputLineFieldScrollsForLongTexts) {
  std::string typed;
  for (int i = 0; i < 70; ++i) typed += static_cast<char>('a' + i % 26);
  const std::string proposal(100, 'P');
  const struct {
    const char* name;
    std::string proposed;
    std::vector<KeyCode> keys;  // after the typed text, before Enter
    std::string result;
    std::string field;  // columns 17..80 after the keys
    int cursorCol;
  } cases[] = {
      {"typed beyond the row", "", {}, typed, typed.substr(70 - 63) + " ", 80},
      {"back under the row's width", "", std::vector<KeyCode>(8, Key::Backspace), typed.substr(0, 62),
       typed.substr(0, 62) + "  ", 79},
      {"a long proposal is kept whole", proposal, {Key::Backspace, Key::Backspace},
       proposal.substr(0, 98) + typed, (proposal.substr(0, 98) + typed).substr(168 - 63) + " ", 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessStart();
    GotoXY(3, 4);
    std::vector<KeyCode> keys = c.keys;
    if (!c.proposed.empty()) {
      // The proposal's end shows first; Backspace edits it, then the typing follows.
      for (char ch : typed) keys.push_back(static_cast<uint8_t>(ch));
    } else {
      std::vector<KeyCode> all;
      for (char ch : typed) all.push_back(static_cast<uint8_t>(ch));
      all.insert(all.end(), keys.begin(), keys.end());
      keys = all;
    }
    UseSpy();
    Spy = WaitSpy{};
    for (KeyCode k : keys) HeadlessKeys({k});
    HeadlessKeys({Key::Enter});
    const InputAnswer r = InputLine("Enter Filename: ", c.proposed, 1, 24, 4095, 0x30);
    EXPECT_EQ(r.text, c.result);
    ASSERT_FALSE(Spy.atKeyWait.empty());
    EXPECT_EQ(TextIn(Spy.atKeyWait.back(), 24, 17, 80), c.field);
    EXPECT_EQ(Spy.cursorColAtKeyWait.back(), c.cursorCol);
    if (!c.proposed.empty()) {
      EXPECT_EQ(TextIn(Spy.atKeyWait.front(), 24, 17, 80), std::string(63, 'P') + " ");
    }
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 4);
  }
}

// A paste at a prompt is typed into it: its first line, a tab as a blank,
// as much as the field takes, up to a character no key could type there.
TEST_F(ScreenTest, InputLineTakesAPaste) {
  const struct {
    const char* name;
    std::string proposed;
    std::vector<KeyCode> before;
    std::string pasted;
    int maxLen;
    std::string result;
  } cases[] = {
      {"replaces the proposal", "ABC", {}, "notes.txt", 20, "notes.txt"},
      {"after Backspace appends", "ABC", {Key::Backspace}, "xy", 20, "ABxy"},
      {"first line only", "", {}, "one\r\ntwo\n", 20, "one"},
      {"LF alone ends it too", "", {}, "a b\nc", 20, "a b"},
      {"a tab is a blank", "", {}, "a\tb", 20, "a b"},
      {"as much as the field takes", "", {'1'}, "23456789", 5, "12345"},
      {"stops at a control character", "", {}, "ab\x01" "cd", 20, "ab"},
      {"stops at a byte above 126", "", {}, "ab\xE9" "cd", 20, "ab"},
      {"an empty first line adds nothing", "ABC", {}, "\nxyz", 20, "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessStart();
    for (KeyCode k : c.before) QueueKey(k);  // the queue keeps the order of keys and paste
    QueuePaste(PastedText{c.pasted, false});
    HeadlessKeys({Key::Enter});
    const InputAnswer r = InputLine("Save file: ", c.proposed, 1, 24, c.maxLen, 0x30);
    EXPECT_EQ(r.end, InputEnd::Enter);
    EXPECT_EQ(r.text, c.result);
    EXPECT_EQ(ScreenText(24, 12, 11 + static_cast<int>(c.result.size())), c.result);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }
}

}  // namespace
