/*
 * Runs the customizer's setup and utility menus without a user, then checks the parameters stored,
 * the screens captured at key waits and the tones sounded. A menu call does not return until its
 * keys have taken it to an exit, so a test queues the whole dialogue first: Downs and Enter to
 * choose an item, the typed answers, a key for each message that waits, and last the Esc that
 * leaves the menu. Param values and the Windows state are shared by the tests, so the fixture
 * resets them to known values.
 */
#include <gtest/gtest.h>

#include "customizer/options.h"
#include "customizer/tests/customizer_fixture.h"

namespace {

class OptionsTest : public CustomizerTest {
 protected:
  void SetUp() override {
    CustomizerTest::SetUp();
    BuiltInWords();
  }
  // Several tests name a starting value, such as the 6 directory rows in a status line, so each
  // parameter is set to its ParamWord after the config block is reset.
  static void BuiltInWords() {
    ResetConfigBlock();
    for (int n = 1; n <= ParamCount; ++n) Param(n) = ParamWord(n);
  }
  // A fresh start for the next case of a table.
  static void Fresh() {
    HeadlessStart();
    SetPresenter(&WatchingPresenter());
    // SeenAt gives indexes into this list, so a screen left from an earlier case could satisfy a
    // later one.
    ScreensAtKeyWait.clear();
    ResetCustomizer();
    BuiltInWords();
  }
  // Answers: each line typed, and a key for the retry message of each one
  // but the last of a question.
  static void Answers(const std::vector<std::string>& lines) {
    // An accepted answer reads no extra key, so an acceptable line before the last would leave its
    // 'x' to be taken by whatever reads next.
    for (size_t i = 0; i < lines.size(); ++i) {
      Line(lines[i]);
      if (i + 1 < lines.size()) Keys({'x'});
    }
  }
  // Counts from the first item, so the menu must open there: Item(3) queues Down, Down, Enter.
  static void Item(int n) {
    for (int i = 1; i < n; ++i) Keys({Key::Down});
    Keys({Key::Enter});
  }
  // Beep(600) sounds 600 and then 300, so each occurrence of the pair in the tone log is one
  // Pause.
  static int Pauses() {
    int n = 0;
    for (size_t at = HeadlessTones().find("600/100 300/100"); at != std::string::npos;
         at = HeadlessTones().find("600/100 300/100", at + 1))
      ++n;
    return n;
  }
};

struct EditorCase {
  const char* name;
  // Position in the menu, counted from 1.
  int item;
  std::vector<std::vector<std::string>> questions;  // the answers to each question in turn
  std::vector<std::string> retries;                 // the retry messages, in order
  std::vector<std::pair<int, int>> stored;          // parameter and value afterwards
};

TEST_F(OptionsTest, SetupEditorsTakeOnlyAnswersInTheirRange) {
  // In each question only the last answer is accepted. The rows case shows that leading blanks
  // pass ("  12" stores 12) while a trailing blank, trailing letters and an empty line are
  // refused. In the delay case "123456" stores 12345, as only five characters are taken, and in
  // the tab case "$A" is read as hexadecimal 10.
  const EditorCase cases[] = {
      {"directory rows", 1, {{"0", "23", "12ab", "", "12 ", "  12"}},
       {"Must be 1 to 22 - retry!"}, {{2, 12}}},
      {"directory columns", 2, {{"2", "4", "5"}}, {"Must be 1, 3 or 5 - retry!"}, {{1, 5}}},
      {"search wildcard", 3, {{"", "\xc8", " "}}, {"Must be valid ASCII character - retry!"}, {{7, 32}}},
      // The range starts at 30: Ctrl-^ (30) and Ctrl-_ (31) are typed into
      // the answer; Ctrl-] (29) is not, and the empty answer is refused.
      {"search wildcard Ctrl-^", 3, {{"\x1e"}}, {}, {{7, 30}}},
      {"search wildcard Ctrl-_", 3, {{"\x1d", "\x1f"}}, {"Must be valid ASCII character - retry!"}, {{7, 31}}},
      {"calculator location", 4, {{"61", "60"}, {"11", "10"}},
       {"Must be 1 to 60 - retry!", "Must be 1 to 10 - retry!"}, {{8, 60}, {9, 10}}},
      {"ASCII table location", 5, {{"1"}, {"10", "0", "9"}}, {"Must be 1 to 9 - retry!"}, {{10, 1}, {11, 9}}},
      {"print lines", 6, {{"32001", "99999", "-5", "32000"}}, {"Must be between 1 and 32,000 - retry!"},
       {{5, 32000}}},
      {"global delay", 7, {{"0", "123456"}}, {"Must be between 1 and 32760 - retry!"}, {{4, 12345}}},
      {"tab spacing", 8, {{"51", "$A"}}, {"Be reaonable(1 and 50)!"}, {{6, 10}}},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Item(c.item);
    int refused = 0;
    for (const auto& q : c.questions) {
      Answers(q);
      // The calculator case has two questions of two answers each, which makes 1 + 1 = 2 refusals
      // and so two pauses.
      refused += static_cast<int>(q.size()) - 1;
    }
    Keys({Key::Esc});
    SetupMenu();
    // A key left over would mean that a question accepted an answer too early or was never asked.
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_EQ(Pauses(), refused);
    int from = 0;
    for (const std::string& m : c.retries) {
      // The search goes on from the screen that showed the previous message, which is what checks
      // their order.
      from = SeenAt(m, from);
      EXPECT_GE(from, 0) << m;
    }
    for (auto [n, v] : c.stored) EXPECT_EQ(Param(n), v) << n;
    EXPECT_EQ(Windows.Depth, 0);
  }
}

TEST_F(OptionsTest, AnEditorShowsItsWindowStatusPromptAndRetry) {
  Item(1);
  Answers({"30", "7"});
  Keys({Key::Esc});
  SetupMenu();
  // At the first answer's wait, then at the retry message's.
  const int asked = SeenAt(" Rows (1 to 22): ");
  ASSERT_GE(asked, 0);
  // The references into ScreensAtKeyWait are taken after SetupMenu has returned, when the list no
  // longer grows and cannot move its screens.
  const auto& s = ScreensAtKeyWait[asked];
  // RowIn's text is indexed from 0, so position 9 is column 10; the frame's 41 cells run to column
  // 50.
  EXPECT_EQ(RowIn(s, 14).substr(9, 41), "\xc9" + std::string(39, '\xcd') + "\xbb");
  EXPECT_EQ(RowIn(s, 15).substr(10, 39), " Directory now has 6 rows" + std::string(14, ' '));
  EXPECT_EQ(RowIn(s, 16).substr(10, 17), " Rows (1 to 22): ");
  // A cell is two bytes, character then attribute. Column 11 of row 15 is cell 14 * 80 + 10 =
  // 1130, so its attribute is byte 2261.
  EXPECT_EQ(s[((15 - 1) * 80 + 11 - 1) * 2 + 1], 0x3B);
  const int retry = SeenAt(" Must be 1 to 22 - retry!");
  ASSERT_GT(retry, asked);
  const auto& r = ScreensAtKeyWait[retry];
  EXPECT_EQ(RowIn(r, 16).substr(10, 19), " Rows (1 to 22): 30");
  EXPECT_EQ(RowIn(r, 17).substr(10, 25), " Must be 1 to 22 - retry!");
  EXPECT_EQ(RowIn(r, 18).substr(10, 15), " Press a Key...");
  // Asked again in a cleared window, the status still showing the old value.
  const auto& again = ScreensAtKeyWait[retry + 1];
  EXPECT_EQ(RowIn(again, 15).substr(10, 25), " Directory now has 6 rows");
  EXPECT_EQ(RowIn(again, 17).substr(10, 25), std::string(25, ' '));
  EXPECT_EQ(Param(2), 7);
}

TEST_F(OptionsTest, TheSetupMenuOpensOnItsFirstItemAndComesBackToTheOneChosen) {
  // Neither the first item nor the chosen one, so opening on 1, returning to 8 and restoring 4 can
  // be told apart.
  Windows.LastSelected = 4;
  Item(8);
  Answers({"9"});
  Keys({Key::Esc});
  SetupMenu();
  const uint8_t highlight = 0x0F;  // the menu's colour 0x67 with bit 3 of the text inverted, on black
  const auto& first = ScreensAtKeyWait.front();
  EXPECT_EQ(first[((11 - 1) * 80 + 23 - 1) * 2 + 1], highlight);
  EXPECT_EQ(RowIn(first, 11).substr(22, 16), " Directory rows ");
  const auto& last = ScreensAtKeyWait.back();
  // Item n stands on row 10 + n, so item 8 is on row 18.
  EXPECT_EQ(last[((18 - 1) * 80 + 23 - 1) * 2 + 1], highlight);
  EXPECT_EQ(last[((11 - 1) * 80 + 23 - 1) * 2 + 1], 0x67);
  EXPECT_EQ(Windows.LastSelected, 4) << "given back";
  EXPECT_EQ(Param(6), 9);
}

TEST_F(OptionsTest, UtilitySwitchesTakeYOrNInEitherCase) {
  Param(3) = 1;
  Param(12) = 0;
  Param(19) = 2;  // not 1: shown as off
  // "yes" is accepted as Y, while an empty line is refused like a wrong letter.
  const EditorCase cases[] = {
      {"explode", 1, {{"x", "", "n"}}, {"Y or N please - retry!"}, {{3, 0}}},
      {"compression", 3, {{"Y"}}, {}, {{12, 1}}},
      {"swap file", 5, {{"yes"}}, {}, {{18, 1}}},
      {"DOS shell", 6, {{"?", "N"}}, {"Y or N please - retry!"}, {{19, 0}}},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh is not called here, so the screens of all four cases stay collected for the checks
    // after the loop. Item needs the menu to open on its first item.
    Windows.LastSelected = 1;
    Item(c.item);
    for (const auto& q : c.questions) Answers(q);
    Keys({Key::Esc});
    UtilityMenu();
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    for (const std::string& m : c.retries) EXPECT_TRUE(Seen(m)) << m;
    for (auto [n, v] : c.stored) EXPECT_EQ(Param(n), v) << n;
  }
  // The status lines show the value from before the answer: parameter 3 was 1 and reads as
  // exploding, although the case then stores 0.
  EXPECT_TRUE(Seen(" Window now exploding"));
  EXPECT_TRUE(Seen(" File compression is not on."));
  EXPECT_TRUE(Seen(" Exiting RIX via a DOS shell is not allowed"));
  EXPECT_TRUE(Seen(" Do you want to allow use of the DOS shell (Y/N): ?"));
  // The swap file's four status lines, then its prompt on the fifth row.
  const int swap = SeenAt(" to be used by the DOS exit.");
  ASSERT_GE(swap, 0);
  const auto& s = ScreensAtKeyWait[swap];
  EXPECT_EQ(RowIn(s, 15).substr(10, 50), " RIX has the capability of writing part of memory ");
  EXPECT_EQ(RowIn(s, 18).substr(10, 30), " This capability is in effect.");
  EXPECT_EQ(RowIn(s, 19).substr(10, 38), " Do you want to use Swap files (Y/N): ");
}

// Only one answer is queued before Esc, and the last check confirms that the positioning question
// never appeared.
TEST_F(OptionsTest, OverflowFilesAnsweredNoAsksNothingMore) {
  Item(4);
  Answers({"n"});
  Keys({Key::Esc});
  UtilityMenu();
  EXPECT_EQ(Param(14), 0);
  EXPECT_EQ(Param(15), 1);
  EXPECT_TRUE(Seen(" Overflow files are being used."));
  EXPECT_FALSE(Seen(" positioning (F/M): "));
}

TEST_F(OptionsTest, OverflowFilesAnsweredYesGoesOnToPositionsWorkSpaceAndRecords) {
  Item(4);
  Answers({"y"});
  Answers({"x", "m"});
  Answers({"49", "201", "200"});
  Answers({"9", "10"});
  Keys({Key::Esc});
  UtilityMenu();
  EXPECT_EQ(HeadlessKeysLeft(), 0);
  EXPECT_EQ(Param(14), 1);
  EXPECT_EQ(Param(15), 0);
  EXPECT_EQ(Param(16), 200);
  EXPECT_EQ(Param(17), 10);
  // One refusal for "x", two for "49" and "201", and one for "9".
  EXPECT_EQ(Pauses(), 4);
  for (const char* m : {"F or M please - retry!", "Must be between 50 and 200 - retry!",
                        "Must be between 10 and 200 - retry!", " Tos/Kp relates to positions in file.",
                        " Do you Tos/Kp to indicate file or memory", " positioning (F/M): ",
                        " Available workspace maintained in memory is 50 text",
                        " lines - how many do you wish (50 to 200): ",
                        " When necessary RIX will move 50 records to the overflow",
                        " file - how many should RIX move (10 to 200): "})
    EXPECT_TRUE(Seen(m)) << m;
}

TEST_F(OptionsTest, TheHeapSizeUtilityReportsAProgramItCannotUse) {
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {{"", " Error -- File not found: prog"},
               {std::string(40000, 'x'), " Error -- Heap size not found in: prog"}};
  for (const Case& c : cases) {
    Fresh();
    // Empty bytes stand for a file that is not there, so none is written.
    if (!c.bytes.empty()) Put("prog", c.bytes);
    Cust.ExeName = "prog";
    Item(2);
    // One key for the message and no Esc, because the program ends from inside the utility instead
    // of returning to the menu.
    Keys({'x'});
    EXPECT_EQ(ExitOf([] { UtilityMenu(); }), 0);
    EXPECT_TRUE(Seen(c.message)) << c.message;
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    std::remove("prog");
  }
}

TEST_F(OptionsTest, TheHeapSizeIsWrittenAtOnceAndShownFirst) {
  PutEditor("prog", FakeEditor({}, 120));
  Cust.ExeName = "prog";
  Item(2);
  // No key is queued between the two lines, unlike in Answers: this refusal asks again without a
  // pause. The 'x' below answers the final message.
  Line("abc");
  Line("16");
  Keys({'x', Key::Esc});
  UtilityMenu();
  EXPECT_TRUE(Seen(" Current stack/heap size = 120 4K blocks."));
  EXPECT_TRUE(Seen(" New Stack/Heap size in 4K blocks (16-181): abc"));
  EXPECT_TRUE(Seen(" Must be between 16 and 181!!!"));
  EXPECT_TRUE(Seen(" File prog modified!"));
  EXPECT_EQ(Pauses(), 1) << "the refusal does not beep; the last message does";
  // The size is read back from the file itself, since it is changed there during the menu call,
  // with no separate save.
  const std::string after = Get("prog");
  EXPECT_EQ(WordAt(after, HeapFieldAt(after)), 16);
}

}  // namespace
