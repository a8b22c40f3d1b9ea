#include <gtest/gtest.h>

#include "common/cp437.h"
#include "common/utf8.h"
#include "customizer/tests/customizer_fixture.h"

namespace {

class WindowsTest : public CustomizerTest {
 protected:
  // A screen no window operation writes by itself.
  static void FillPattern() {
    // Attributes run from 1 to 7, so a cell left in attribute 0 by a scroll stands out, and
    // neighbouring cells hold different letters, so a shift by one column shows.
    for (int i = 0; i < ScreenCells; ++i)
      StoreCell(i, static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 7 + 1));
  }
  static std::string Frame(int x1, int x2) {
    return "\xc9" + std::string(static_cast<size_t>(x2 - x1 - 1), '\xcd') + "\xbb";
  }
};

TEST_F(WindowsTest, WindowsAreFittedOntoRowsOneTo24AndColumnsOneTo80) {
  struct Case {
    int x1, y1, x2, y2;
    int fx1, fy1, fx2, fy2;  // where the frame lands
  } cases[] = {
      {19, 8, 63, 25, 19, 7, 63, 24},  // rows 8..25 open on 7..24
      {70, 3, 90, 9, 60, 3, 80, 9},    // columns 70..90 open on 60..80
      {10, 1, 70, 16, 10, 1, 70, 16},  // fits as asked
      {5, 13, 75, 25, 5, 12, 75, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1 * 100 + c.y1);
    ResetCustomizer();
    ClearScreen(0);
    MakeWindow(c.x1, c.y1, c.x2, c.y2, 0x47);
    EXPECT_EQ(ScreenText(c.fy1, c.fx1, c.fx2), Frame(c.fx1, c.fx2));
    EXPECT_EQ(CellChar(c.fx1, c.fy2), 0xC8);
    EXPECT_EQ(CellChar(c.fx2, c.fy2), 0xBC);
    EXPECT_EQ(CellAttr(c.fx1, c.fy2), 0x47);
    // The interior is blank in the window's colours and is the text window.
    EXPECT_EQ(CellChar(c.fx1 + 1, c.fy1 + 1), ' ');
    EXPECT_EQ(CellAttr(c.fx2 - 1, c.fy2 - 1), 0x47);
    EXPECT_EQ(Windows.Rect.X1, c.fx1 + 1);
    EXPECT_EQ(Windows.Rect.Y2, c.fy2 - 1);
    EXPECT_EQ(WhereX(), c.fx1 + 1);
    EXPECT_EQ(WhereY(), c.fy1 + 1);
    if (c.fy2 < 25) {
      EXPECT_EQ(CellAttr(c.fx1, c.fy2 + 1), 0) << "nothing below the frame";
    }
  }
}

TEST_F(WindowsTest, FiveNestedWindowsCloseBackToTheScreenCursorAndColoursBefore) {
  FillPattern();
  const std::vector<uint8_t> before = Snapshot();
  MakeWindow(5, 3, 60, 20, 0x1F);
  ConWrite(" first line");
  ConLineEnd();
  ConWrite(" at");
  const int x = WhereX(), y = WhereY();
  const std::vector<uint8_t> inFirst = Snapshot();
  const uint8_t attrs[] = {0x70, 0x0F, 0x47, 0x2E};
  for (int i = 0; i < 4; ++i) {
    MakeWindow(8 + 3 * i, 5 + i, 50 + 3 * i, 12 + i, attrs[i]);
    ConWrite("depth " + std::to_string(Windows.Depth));
  }
  EXPECT_EQ(Windows.Depth, 5);
  EXPECT_EQ(ScreenText(9, 18, 24), "depth 5");
  for (int i = 0; i < 4; ++i) RemoveWindow();
  EXPECT_EQ(Snapshot(), inFirst);
  EXPECT_EQ(WhereX(), x);
  EXPECT_EQ(WhereY(), y);
  // Writing goes on in the first window's colours, at the cursor.
  ConWrite("!");
  EXPECT_EQ(CellChar(x, y), '!');
  EXPECT_EQ(CellAttr(x, y), 0x1F);
  RemoveWindow();
  // Only the "!" differs from the screen before the first window.
  std::vector<uint8_t> after = Snapshot();
  after[((y - 1) * 80 + x - 1) * 2] = before[((y - 1) * 80 + x - 1) * 2];
  after[((y - 1) * 80 + x - 1) * 2 + 1] = before[((y - 1) * 80 + x - 1) * 2 + 1];
  EXPECT_EQ(after, before);
  EXPECT_EQ(Windows.Depth, 0);
  EXPECT_EQ(Con.x1, 1);
  EXPECT_EQ(Con.y2, 25);
}

TEST_F(WindowsTest, ASixthWindowEndsTheProgramWithItsMessage) {
  for (int i = 0; i < 5; ++i) MakeWindow(10, 5 + i, 70, 15 + i, 0x70);
  const std::string tonesBefore = HeadlessTones();
  EXPECT_EQ(ExitOf([] { MakeWindow(10, 10, 70, 20, 0x17); }), 0);
  EXPECT_TRUE(OnScreen(" Windows nested too deep ")) << Dump();
  EXPECT_NE(HeadlessTones(), tonesBefore) << "the bell sounds";
  EXPECT_EQ(ScreenText(9, 10, 11), "\xc9\xcd") << "the open windows are not closed";
}

TEST_F(WindowsTest, AWideFrameExplodesInStepsThenIsBlankedAndFramedInFull) {
  FillPattern();
  // 41 columns by 7 rows: hx = 20, hy = 3, so 3 steps of 6 columns and 1 row.
  DrawFrame(20, 5, 60, 11, 0x4E, true);
  EXPECT_EQ(DelaysMs, (std::vector<int>{10, 10, 10}));
  EXPECT_EQ(ScreenText(5, 20, 60), Frame(20, 60));
  for (int r = 6; r <= 10; ++r) {
    EXPECT_EQ(ScreenText(r, 21, 59), std::string(39, ' ')) << r;
    EXPECT_EQ(CellAttr(30, r), 0) << "blanks in attribute 0";
    EXPECT_EQ(CellChar(20, r), 0xBA);
  }
  EXPECT_EQ(CellChar(19, 8), static_cast<uint8_t>('a' + (7 * 80 + 18) % 26)) << "outside untouched";
  DelaysMs.clear();
  DrawFrame(20, 5, 60, 11, 0x4E, false);
  EXPECT_TRUE(DelaysMs.empty());
}

TEST_F(WindowsTest, TheFirstExplodingStepIsTheCentresSmallestFrame) {
  // Seen at the first step's delay: the frame (cx - 6, cy - 1)-(cx + 6, cy + 1).
  static std::vector<uint8_t> firstStep;
  static Presenter p = HeadlessPresenter();
  p.delay = [](int) {
    if (firstStep.empty()) firstStep.assign(VideoMemory, VideoMemory + sizeof VideoMemory);
  };
  firstStep.clear();
  FillPattern();
  SetPresenter(&p);
  DrawFrame(20, 5, 60, 11, 0x4E, true);
  SetPresenter(&HeadlessPresenter());
  ASSERT_FALSE(firstStep.empty());
  EXPECT_EQ(RowIn(firstStep, 7).substr(33, 13), Frame(34, 46));
  EXPECT_EQ(RowIn(firstStep, 9).substr(33, 1), "\xc8");
  EXPECT_EQ(RowIn(firstStep, 5)[19], 'a' + (4 * 80 + 19) % 26) << "the full frame is not there yet";
}

TEST_F(WindowsTest, WritesWrapAndScrollInsideTheTextWindowOnly) {
  FillPattern();
  MakeWindow(10, 5, 21, 8, 0x1F);  // interior: columns 11..20, rows 6..7
  ConWrite("abcdefghijKLM");
  EXPECT_EQ(ScreenText(6, 11, 20), "abcdefghij");
  EXPECT_EQ(ScreenText(7, 11, 13), "KLM");
  ConLineEnd();  // past the last row: the window scrolls up one line
  EXPECT_EQ(ScreenText(6, 11, 20), "KLM       ");
  EXPECT_EQ(ScreenText(7, 11, 20), std::string(10, ' '));
  EXPECT_EQ(CellAttr(15, 7), 0x1F) << "the opened line in the window's colours";
  EXPECT_EQ(ConWhereX(), 1);
  EXPECT_EQ(ConWhereY(), 2);
  EXPECT_EQ(CellChar(10, 6), 0xBA) << "the frame stays";
  EXPECT_EQ(CellChar(21, 7), 0xBA);
  EXPECT_EQ(CellChar(11, 9), static_cast<uint8_t>('a' + (8 * 80 + 10) % 26));
}

TEST_F(WindowsTest, ATypedLineEchoesTakesBackspaceAndEndsItsLine) {
  MakeWindow(10, 5, 50, 10, 0x70);
  ConWrite(" Name: ");
  HeadlessType("ab");
  Keys({Key::Backspace, Key::F1, Key::Left});
  Line("cd");
  EXPECT_EQ(ConReadLine(), "acd");
  EXPECT_EQ(ScreenText(6, 11, 20), " Name: acd");
  EXPECT_EQ(CellChar(21, 6), ' ') << "the taken-back character is blanked";
  EXPECT_EQ(ConWhereX(), 1);
  EXPECT_EQ(ConWhereY(), 2);
}

// A typed line longer than its row's room scrolls on that row, showing its
// end, and comes back whole; a paste types its first line.
TEST_F(WindowsTest, ATypedLineScrollsOnItsRowAndTakesAPaste) {
  MakeWindow(10, 5, 50, 10, 0x70);
  ConWrite(" Name: ");
  const int col = WhereX(), row = WhereY();
  std::string typed;
  for (int i = 0; i < 90; ++i) typed += static_cast<char>('a' + i % 26);
  HeadlessType(typed);
  Line("");
  EXPECT_EQ(ConReadLine(), typed);
  const int room = Con.x2 - col;
  EXPECT_EQ(ScreenText(row, col, Con.x2), typed.substr(typed.size() - static_cast<size_t>(room)) + " ");
  EXPECT_EQ(ScreenText(row + 1, col, Con.x2), std::string(static_cast<size_t>(Con.x2 - col + 1), ' '))
      << "the line never wraps";

  ConWrite(" Name: ");
  QueueKey('x');  // the queue keeps the order of keys and paste
  QueuePaste(PastedText{"pasted\tname\nsecond\n", false});
  Line("");
  EXPECT_EQ(ConReadLine(), "xpasted name");
}

// A typed line keeps its characters as UTF-8, so that a name typed past
// ASCII names the host's file of that name (it was made of PC bytes: a typed
// "bäck.exe" created "b\x84ck.exe"): the PC's key for a (132), a Greek beta,
// a euro sign and a paste's characters, each shown in one cell; Backspace
// takes a whole character back. A key read alone stays the PC's key: beta is
// the PC's sharp s (225), and a character the PC lacks is no key there.
TEST_F(WindowsTest, ATypedLineKeepsItsCharactersAndAKeyIsThePcKey) {
  MakeWindow(10, 5, 50, 10, 0x70);
  ConWrite(" Name: ");
  const int col = WhereX(), row = WhereY();
  HeadlessKeys({'b', 132, CodePointKey(U'\u03B2'), CodePointKey(U'\u20AC'), 'x', Key::Backspace});
  Line("");
  EXPECT_EQ(ConReadLine(), "b\u00E4\u03B2\u20AC");
  EXPECT_EQ(ScreenCodePoint(col + 1, row), U'\u00E4');
  EXPECT_EQ(ScreenCodePoint(col + 2, row), U'\u03B2');
  EXPECT_EQ(ScreenCodePoint(col + 3, row), U'\u20AC');
  EXPECT_EQ(ScreenCodePoint(col + 4, row), U' ') << "the taken-back x is blanked";
  ConWrite(" Name: ");
  QueuePaste(PastedText{"caf\u00E9 \xFF.exe\nsecond", false});
  Line("");
  EXPECT_EQ(ConReadLine(), "caf\u00E9 \xFF.exe") << "a byte that is not UTF-8 is kept as it came";
  HeadlessKeys({CodePointKey(U'\u03B2')});
  EXPECT_EQ(KeyIn(), 225);
  // A character the PC lacks and a paste are passed over.
  HeadlessKeys({CodePointKey(U'\u20AC')});
  QueuePaste(PastedText{"pasted", false});
  HeadlessKeys({'x'});
  EXPECT_EQ(KeyIn(), 'x');
}

// A host name in a message shows its characters, one cell each; a byte that
// is not UTF-8 shows as its PC character.
TEST_F(WindowsTest, WrittenNamesShowTheirCharacters) {
  MakeWindow(10, 5, 50, 10, 0x70);
  const int col = WhereX(), row = WhereY();
  ConWrite("File n\u00F6pe\xE9\u4E2D!");
  EXPECT_EQ(ScreenCodePoint(col + 6, row), U'\u00F6');
  EXPECT_EQ(ScreenCodePoint(col + 9, row), Cp437CodePoint(0xE9));
  EXPECT_EQ(ScreenCodePoint(col + 10, row), PlaceholderPoint) << "a wide character is one placeholder cell";
  EXPECT_EQ(ScreenCodePoint(col + 11, row), U'!');
  EXPECT_EQ(CellAttr(col + 6, row), 0x70);
  EXPECT_EQ(WhereX(), col + 12);
  // A pause shows the first 64 characters of its message, not 64 bytes.
  RemoveWindow();
  MakeWindow(5, 5, 75, 10, 0x70);
  std::string message;
  for (int i = 0; i < 70; ++i) message += "\u00F6";
  HeadlessKeys({'x'});
  Pause(message);
  EXPECT_EQ(ScreenCodePoint(6 + 64, 6), U'\u00F6');
  EXPECT_EQ(ScreenCodePoint(6 + 65, 6), U' ');
}

TEST_F(WindowsTest, KeyinGivesTheCharacterOrTheScanCode) {
  struct Case {
    KeyCode key;
    uint8_t expected;
  } cases[] = {{Key::F1, 59}, {';', 59}, {Key::F2, 60}, {'<', 60}, {Key::F3, 61}, {'=', 61}, {Key::Up, 72},
               {'H', 72},     {Key::Down, 80}, {'P', 80}, {Key::Left, 75}, {'K', 75}, {Key::Right, 77},
               {'M', 77},     {Key::Enter, 13}, {Key::Esc, 27}, {Key::F10, 68}};
  for (const Case& c : cases) HeadlessKeys({c.key});
  for (const Case& c : cases) EXPECT_EQ(KeyIn(), c.expected) << c.key;
}

TEST_F(WindowsTest, BlinkcharSetsAndClearsTheBlinkBitUnderTheCursor) {
  FASTDISPLAY(30, 12, 0x1E, "X");
  GotoXY(30, 12);
  BlinkChar(true);
  EXPECT_EQ(CellAttr(30, 12), 0x9E);
  EXPECT_EQ(CellChar(30, 12), 'X');
  BlinkChar(false);
  EXPECT_EQ(CellAttr(30, 12), 0x1E);
  uint8_t a = 0;
  GetAbsAttr(a);
  EXPECT_EQ(a, 0x1E);
  EXPECT_EQ(Windows.X, 30);
  EXPECT_EQ(Windows.Y, 12);
}

TEST_F(WindowsTest, PauseBeepsShowsItsMessageAndTakesOneKey) {
  MakeWindow(10, 18, 55, 22, 7);
  Keys({'x', 'y'});
  Pause("Options Saved! ");
  EXPECT_EQ(HeadlessTones(), "600/100 300/100");
  EXPECT_EQ(ScreenText(19, 11, 26), " Options Saved! ");
  EXPECT_EQ(ScreenText(20, 11, 25), " Press a Key...");
  EXPECT_EQ(HeadlessKeysLeft(), 1);
}

class MenuTest : public WindowsTest {
 protected:
  const std::vector<std::string> items = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "EXIT"};
  void SetUp() override {
    WindowsTest::SetUp();
    MakeWindow(19, 7, 63, 23, 0x67);
  }
  int RunMenu() { return Menu(items, "      RIX Setup Menu", "Select with Arrow keys then press Enter"); }
};

TEST_F(MenuTest, ShowsTitleItemsAndInstructionsAndHighlightsTheItem) {
  // Seen while the menu waits: item 1 highlighted (text colour 6 with bit 3
  // inverted, on black: 0x0F), the others in the window's colours.
  Keys({Key::Enter});
  EXPECT_EQ(RunMenu(), 1);
  const std::vector<uint8_t>& s = ScreensAtKeyWait.back();
  EXPECT_EQ(RowIn(s, 9).substr(22, 40), "      RIX Setup Menu" + std::string(20, ' '));
  EXPECT_EQ(RowIn(s, 11).substr(22, 5), " One ");
  EXPECT_EQ(RowIn(s, 12).substr(22, 5), " Two ");
  EXPECT_EQ(RowIn(s, 19).substr(22, 6), " EXIT ");
  EXPECT_EQ(RowIn(s, 21).substr(22, 39), "Select with Arrow keys then press Enter");
  EXPECT_EQ(s[((11 - 1) * 80 + 23 - 1) * 2 + 1], 0x0F);
  EXPECT_EQ(s[((12 - 1) * 80 + 23 - 1) * 2 + 1], 0x67);
  EXPECT_EQ(Windows.LastSelected, 1);
}

TEST_F(MenuTest, UpAndDownWrapAndTheLettersMoveLikeTheArrows) {
  struct Case {
    std::vector<KeyCode> keys;
    int chosen;
  } cases[] = {
      {{Key::Up, Key::Enter}, 9},
      {{Key::Up, Key::Down, Key::Enter}, 1},
      {{'P', 'P', Key::Enter}, 3},
      {{Key::Down, 'H', 'H', Key::Enter}, 9},
      {{'x', Key::F5, Key::Down, Key::Enter}, 2},
  };
  for (const Case& c : cases) {
    Windows.LastSelected = 1;
    for (KeyCode k : c.keys) HeadlessKeys({k});
    EXPECT_EQ(RunMenu(), c.chosen);
    EXPECT_EQ(Windows.LastSelected, c.chosen);
  }
  Windows.LastSelected = 9;
  Keys({Key::Down, Key::Enter});
  EXPECT_EQ(RunMenu(), 1);
}

TEST_F(MenuTest, StartsOnTheLastSelectedItemAndEscLeavesItAlone) {
  Windows.LastSelected = 3;
  Keys({Key::Down, Key::Esc});
  EXPECT_EQ(RunMenu(), 0);
  EXPECT_EQ(Windows.LastSelected, 3);
  // The first wait shows item 3 highlighted; after Down, item 4 is and item 3
  // is back in its own colours.
  const auto& first = ScreensAtKeyWait[ScreensAtKeyWait.size() - 2];
  EXPECT_EQ(first[((13 - 1) * 80 + 24 - 1) * 2 + 1], 0x0F);
  const auto& second = ScreensAtKeyWait.back();
  EXPECT_EQ(second[((13 - 1) * 80 + 24 - 1) * 2 + 1], 0x67);
  EXPECT_EQ(second[((14 - 1) * 80 + 24 - 1) * 2 + 1], 0x0F);
}

}  // namespace
