#include "editor/screen/colour_chooser.h"

#include "editor/core/commands.h"
#include "editor/screen/tests/tools_fixture.h"

namespace {

class ColourChooserTest : public ToolTest {
 protected:
  // Every cell of the box (25, 5)-(51, 13) of a screen is in attribute a.
  static bool BoxInAttribute(const std::vector<uint8_t>& s, uint8_t a) {
    for (int r = 5; r <= 13; ++r)
      for (int c = 25; c <= 51; ++c)
        if (AttrIn(s, c, r) != a) return false;
    return true;
  }
};

TEST_F(ColourChooserTest, TheFirstOpeningShowsAttributeOne) {
  auto before = EditingScreen(false, 30, 8);  // the cursor lies under the box
  HeadlessKeys({Key::Esc});
  PerformCommand(Key::CtrlF9);
  ASSERT_EQ(Spy.atKeyWait.size(), 1u);
  const auto& shown = Spy.atKeyWait[0];
  const std::vector<std::string> glyphs = {
      "╔═════════════════════════╗",
      "║  This is                ║",
      "║       how it will       ║",
      "║                appear!  ║",
      "║═════════════════════════║",
      "║  BGrnd= 0    FGrnd= 1   ║",
      "║    Hex: 01  Dec: 1      ║",
      "║ ↑=Next↓ =Prior ESC=Exit ║",
      "╚═════════════════════════╝",
  };
  EXPECT_EQ(Glyphs(shown, 25, 5, 51, 13), glyphs);
  EXPECT_TRUE(BoxInAttribute(shown, 1));
  ExpectSameOutside(shown, before, 25, 5, 51, 13);
  // The cursor is left as it was: neither hidden nor reshaped.
  EXPECT_EQ(Spy.cursorAtKeyWait[0].startLine, OverwriteStart);
  EXPECT_EQ(Spy.cursorAtKeyWait[0].col, 30);
  ExpectPutBack(before, 30, 8);
  EXPECT_EQ(ScreenLayer.ChooserColour, 1);
}

// The stepper goes round through 255 and 0; only Esc closes, other keys show
// the same attribute again; the attribute is kept for the next opening.
TEST_F(ColourChooserTest, TheStepperGoesRoundAndOnlyEscCloses) {
  struct {
    KeyCode key;      // the key that led to this display (0: the opening)
    uint8_t attr;
    std::string bg;   // row 10 and row 11 inside the frame
    std::string hex;
  } steps[] = {
      {0, 1, "  BGrnd= 0    FGrnd= 1   ", "    Hex: 01  Dec: 1      "},
      {Key::Down, 0, "  BGrnd= 0    FGrnd= 0   ", "    Hex: 00  Dec: 0      "},
      {Key::End, 255, "  BGrnd= 15   FGrnd= 15  ", "    Hex: FF  Dec: 255    "},
      {'x', 255, "  BGrnd= 15   FGrnd= 15  ", "    Hex: FF  Dec: 255    "},
      {Key::Up, 0, "  BGrnd= 0    FGrnd= 0   ", "    Hex: 00  Dec: 0      "},
      {Key::PgUp, 1, "  BGrnd= 0    FGrnd= 1   ", "    Hex: 01  Dec: 1      "},
      {Key::Home, 2, "  BGrnd= 0    FGrnd= 2   ", "    Hex: 02  Dec: 2      "},
      {Key::PgDn, 1, "  BGrnd= 0    FGrnd= 1   ", "    Hex: 01  Dec: 1      "},
      {Key::Enter, 1, "  BGrnd= 0    FGrnd= 1   ", "    Hex: 01  Dec: 1      "},
      {Key::F1, 1, "  BGrnd= 0    FGrnd= 1   ", "    Hex: 01  Dec: 1      "},
      {Key::CtrlF9, 1, "  BGrnd= 0    FGrnd= 1   ", "    Hex: 01  Dec: 1      "},
      {'q', 1, "  BGrnd= 0    FGrnd= 1   ", "    Hex: 01  Dec: 1      "},
  };
  auto before = EditingScreen(true);
  for (const auto& s : steps)
    if (s.key) HeadlessKeys({s.key});
  HeadlessKeys({Key::Esc});
  ColourChooser(25, 5);
  ASSERT_EQ(Spy.atKeyWait.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const auto& shown = Spy.atKeyWait[i];
    EXPECT_EQ(TextIn(shown, 10, 26, 50), steps[i].bg);
    EXPECT_EQ(TextIn(shown, 11, 26, 50), steps[i].hex);
    EXPECT_EQ(TextIn(shown, 6, 26, 50), "  This is                ");
    EXPECT_TRUE(BoxInAttribute(shown, steps[i].attr));
  }
  ExpectPutBack(before);
  EXPECT_EQ(ScreenLayer.ChooserColour, 1);

  // Opened again, it shows the attribute it was left at.
  Spy = WaitSpy{};
  ScreenLayer.ChooserColour = 0xA7;
  HeadlessKeys({Key::Esc});
  ColourChooser(25, 5);
  const auto& shown = Spy.atKeyWait.at(0);
  EXPECT_EQ(TextIn(shown, 10, 26, 50), "  BGrnd= 10   FGrnd= 7   ");
  EXPECT_EQ(TextIn(shown, 11, 26, 50), "    Hex: A7  Dec: 167    ");
  EXPECT_TRUE(BoxInAttribute(shown, 0xA7));
  EXPECT_EQ(ScreenLayer.ChooserColour, 0xA7);
}

// Ctrl-F1 opens the ASCII table over the chooser; closing the table brings
// the chooser's cells back and the chooser goes on.
TEST_F(ColourChooserTest, CtrlF1OpensTheAsciiTableOverTheChooser) {
  Settings.AsciiX = 30;
  Settings.AsciiY = 8;
  auto before = EditingScreen(true);
  HeadlessKeys({Key::CtrlF1, Key::Down, 'x', Key::Up, Key::Esc});
  ColourChooser(25, 5);
  ASSERT_EQ(Spy.atKeyWait.size(), 5u);
  const auto& chooser = Spy.atKeyWait[0];
  EXPECT_EQ(TextIn(Spy.atKeyWait[1], 9, 31, 50), "  D  H Ch  Ctrl Mem ");
  EXPECT_EQ(Spy.cursorAtKeyWait[1].startLine, HiddenStart);
  EXPECT_EQ(FirstCodeOnTable(Spy.atKeyWait[2], 30, 8), 8);
  // Back in the chooser: its screen as it was, the cursor in the edit shape.
  EXPECT_EQ(Spy.atKeyWait[3], chooser);
  EXPECT_EQ(Spy.cursorAtKeyWait[3].startLine, InsertStart);
  EXPECT_EQ(TextIn(Spy.atKeyWait[4], 11, 26, 50), "    Hex: 02  Dec: 2      ");
  ExpectPutBack(before);
  EXPECT_EQ(ScreenLayer.AsciiPage, 2);
}

TEST_F(ColourChooserTest, WithTheStackFullInsideTheChooserTheTableIsLeftOut) {
  auto before = EditingScreen(true);
  ASSERT_NO_FATAL_FAILURE(StackTo(2));
  HeadlessKeys({Key::CtrlF1, Key::Esc});
  ColourChooser(25, 5);
  ASSERT_EQ(Spy.atKeyWait.size(), 2u);
  ASSERT_EQ(Spy.atDelay.size(), 1u);
  EXPECT_EQ(TextIn(Spy.atDelay[0], 24, 1, 32), " Max screen save depth reached! ");
  // The chooser stood unchanged; only the message row was written.
  ExpectSameOutside(Spy.atKeyWait[1], Spy.atKeyWait[0], 1, 24, 80, 24);
  EXPECT_EQ(SaveDepth(), 2);
  ExpectSameOutside(Snapshot(), before, 1, 24, 80, 24);

  // A full stack refuses the chooser itself.
  ASSERT_NO_FATAL_FAILURE(StackTo(3));
  Spy = WaitSpy{};
  HeadlessKeys({'z'});
  ColourChooser(25, 5);
  EXPECT_TRUE(Spy.atKeyWait.empty());
  EXPECT_EQ(HeadlessKeysLeft(), 1);
  ExpectSameOutside(Snapshot(), before, 1, 24, 80, 24);
  UnstackTo(0);
}

// The chooser and the rows it saves below it stay on the screen.
TEST_F(ColourChooserTest, ThePositionIsKeptOnTheScreen) {
  struct {
    int x, y, col, row;
  } cases[] = {{25, 5, 25, 5}, {70, 20, 54, 7}, {-3, 0, 1, 1}, {54, 7, 54, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Spy = WaitSpy{};
    auto before = EditingScreen(true);
    HeadlessKeys({Key::Esc});
    ColourChooser(c.x, c.y);
    const auto& shown = Spy.atKeyWait.at(0);
    EXPECT_EQ(CharIn(shown, c.col, c.row), 0xC9);
    EXPECT_EQ(CharIn(shown, c.col + 26, c.row + 8), 0xBC);
    ExpectSameOutside(shown, before, c.col, c.row, c.col + 26, c.row + 8);
    ExpectPutBack(before);
  }
}

}  // namespace
