/*
 * Drives the colour picker and the colours menu with scripted keys, then checks the attributes
 * they hand back and the screens the user would have seen. Keys are queued before the call, since
 * SelectColor and DisplayColorsMenu read them until they return. Meanwhile the watching presenter
 * stores one screen per key wait, so index 0 is the opening picture and index n the picture after
 * n keys. The grid maps an attribute to a place: foreground f and background b stand at column 4f
 * + 8, row b + 15.
 */
#include <gtest/gtest.h>

#include "customizer/colors.h"
#include "customizer/tests/customizer_fixture.h"

namespace {

class ColorsTest : public CustomizerTest {
 protected:
  // The base SetUp resets the customizer's state, so it runs first; the working parameters are
  // then filled from the freshly reset block, which gives every test the same starting colours.
  void SetUp() override {
    CustomizerTest::SetUp();
    ResetConfigBlock();
    for (int n = 1; n <= ParamCount; ++n) Param(n) = ParamWord(n);
  }
  // Columns and rows count from 1, and a cell is two bytes, the character and then its attribute.
  // Column 8, row 15 is therefore byte (14 * 80 + 7) * 2 + 1 = 2255.
  static uint8_t AttrIn(const std::vector<uint8_t>& s, int col, int row) {
    return s[((row - 1) * 80 + col - 1) * 2 + 1];
  }
  // The marker's place in a screen: the first grid cell whose 4 cells blink.
  static std::pair<int, int> MarkerIn(const std::vector<uint8_t>& s) {
    // The bounds are those of the grid: 8 backgrounds down, 16 foregrounds across in steps of 4.
    // Only the first and fourth columns of a cell are tested; {0, 0} is no screen position and so
    // means no marker.
    for (int row = 15; row <= 22; ++row)
      for (int col = 8; col <= 68; col += 4)
        if ((AttrIn(s, col, row) & 0x80) && (AttrIn(s, col + 3, row) & 0x80)) return {col, row};
    return {0, 0};
  }
  // Counts over the whole screen, not just the grid, so a result of 4 also proves that no earlier
  // marker place is still blinking.
  static int BlinkingCells(const std::vector<uint8_t>& s) {
    int n = 0;
    for (int i = 0; i < ScreenCells; ++i) n += (s[i * 2 + 1] & 0x80) != 0;
    return n;
  }
  static int Beeps() {
    int n = 0;
    // The search resumes one character past the last match, so each tone in the log is counted
    // once.
    for (size_t at = HeadlessTones().find("600/100"); at != std::string::npos; at = HeadlessTones().find("600/100", at + 1))
      ++n;
    return n;
  }
};

TEST_F(ColorsTest, TheMarkerStartsOnTheColoursCellAndWrapsAroundTheGrid) {
  // 0x1F is f = 15, b = 1. Right wraps to f = 0 in the same row, Up goes to b = 0, and Up again
  // wraps to b = 7, giving 0x70. A single colour is written to all three attributes.
  uint8_t hi = 0x1F, lo = 0x1F, br = 0x1F;
  Keys({Key::Right, Key::Up, Key::Up, Key::Enter});
  SelectColor(ColorKind::Single, hi, lo, br);
  ASSERT_EQ(ScreensAtKeyWait.size(), 4u);
  EXPECT_EQ(MarkerIn(ScreensAtKeyWait[0]), (std::pair<int, int>{68, 16})) << "f = 15, b = 1";
  EXPECT_EQ(BlinkingCells(ScreensAtKeyWait[0]), 4);
  EXPECT_EQ(MarkerIn(ScreensAtKeyWait[1]), (std::pair<int, int>{8, 16})) << "Right from column 68";
  EXPECT_EQ(BlinkingCells(ScreensAtKeyWait[1]), 4) << "the old place stops blinking";
  EXPECT_EQ(MarkerIn(ScreensAtKeyWait[2]), (std::pair<int, int>{8, 15}));
  EXPECT_EQ(MarkerIn(ScreensAtKeyWait[3]), (std::pair<int, int>{8, 22})) << "Up from row 15";
  EXPECT_EQ(hi, 0x70);
  EXPECT_EQ(lo, 0x70);
  EXPECT_EQ(br, 0x70);
  hi = lo = br = 0x70;
  // Without this the second call's screens would follow the first four and the indexes below would
  // show old pictures.
  ScreensAtKeyWait.clear();
  Keys({Key::Down, Key::Left, Key::Enter});
  SelectColor(ColorKind::Single, hi, lo, br);
  EXPECT_EQ(MarkerIn(ScreensAtKeyWait[1]), (std::pair<int, int>{8, 15})) << "Down from row 22";
  EXPECT_EQ(MarkerIn(ScreensAtKeyWait[2]), (std::pair<int, int>{68, 15})) << "Left from column 8";
  EXPECT_EQ(hi, 0x0F);
}

TEST_F(ColorsTest, TheGridShowsEveryColourWithItsNumber) {
  uint8_t hi = 0x07, lo = 0x07, br = 0x07;
  Keys({Key::Enter});
  SelectColor(ColorKind::Single, hi, lo, br);
  const auto& s = ScreensAtKeyWait[0];
  for (int b = 0; b <= 7; ++b)
    for (int f = 0; f <= 15; ++f) {
      std::string n = std::to_string(f);
      EXPECT_EQ(RowIn(s, b + 15).substr(4 * f + 7, 4), std::string(3 - n.size(), ' ') + n + " ");
      // The mask drops the blink bit, because the marker stands on one of these cells (0x07 at the
      // start) and would fail the comparison there.
      EXPECT_EQ(AttrIn(s, 4 * f + 8, b + 15) & 0x7F, 16 * b + f);
      EXPECT_EQ(AttrIn(s, 4 * f + 10, b + 15) & 0x7F, 16 * b + f);
    }
  EXPECT_EQ(AttrIn(s, 11, 16), 0x07) << "the column after a cell is the window's";
  EXPECT_EQ(RowIn(s, 8).substr(3, 2), "\xc9\xcd") << "the window (4, 8)-(74, 24)";
  EXPECT_EQ(RowIn(s, 24).substr(73, 1), "\xbc");
  // A single colour: the key box says so, in the colour chosen.
  EXPECT_EQ(RowIn(s, 13).substr(27, 23), "Selecting General Color");
  EXPECT_EQ(RowIn(s, 11).substr(15, 48), "  * * *   Move Cursor to Select Colors   * * *  ");
  EXPECT_EQ(RowIn(s, 12).substr(15, 48), "  Enter <Return> to select --- <Esc> to Ignore  ");
  EXPECT_EQ(AttrIn(s, 15, 10), 0x07);
  EXPECT_EQ(Windows.Depth, 0);
}

TEST_F(ColorsTest, TextColourEnterAfterTwoRightMovesStores0x11) {
  Param(23) = 0x1F;
  // The first Enter opens the menu item, so screen 0 is the menu, screen 1 the grid at 0x1F, and
  // screen 2 the grid after one Right, at 0x10. The last Esc leaves the menu.
  Keys({Key::Enter, Key::Right, Key::Right, Key::Enter, Key::Esc});
  DisplayColorsMenu();
  EXPECT_EQ(Param(23), 0x11);
  EXPECT_EQ(HeadlessKeysLeft(), 0);
  // The key box shows each move in the colour under the marker.
  const auto& afterMove = ScreensAtKeyWait[2];
  EXPECT_EQ(AttrIn(afterMove, 16, 12), 0x10);
  EXPECT_EQ(AttrIn(afterMove, 15, 10), 0x10);
}

TEST_F(ColorsTest, ASingleItemStoresTheLowByteOnly) {
  Param(25) = 0x7730;  // a high byte only the parameter file could give
  Keys({Key::Down, Key::Down, Key::Enter, Key::Enter, Key::Esc});
  DisplayColorsMenu();
  EXPECT_EQ(Param(25), 0x30);
}

// Picking happens in two levels: a function key opens the grid for one attribute, where Enter or
// Esc ends only that pick. Back in the dialog, Enter accepts all three and Esc restores the values
// passed in. In the first case 0x50 goes down through 0x60 and 0x70 and wraps to 0x00.
TEST_F(ColorsTest, AGroupPicksEachAttributeAndEscPutsThemAllBack) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    uint8_t hi, lo, br;
  } cases[] = {
      {"F2, three Down moves, Enter", {Key::F2, Key::Down, Key::Down, Key::Down, Key::Enter, Key::Enter}, 0x51, 0x00,
       0x5F},
      {"then Esc in the group dialog", {Key::F2, Key::Down, Key::Enter, Key::F3, Key::Up, Key::Enter, Key::Esc},
       0x51, 0x50, 0x5F},
      {"Esc in the grid keeps the colour", {Key::F1, Key::Right, Key::Right, Key::Esc, Key::Enter}, 0x51, 0x50, 0x5F},
      {"the semicolon acts as F1", {';', Key::Right, Key::Enter, '=', Key::Left, Key::Enter, Key::Enter}, 0x52,
       0x50, 0x5E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t hi = 0x51, lo = 0x50, br = 0x5F;
    // The keys are in a vector, which cannot become the initializer list HeadlessKeys takes, so
    // they are queued one at a time.
    for (KeyCode k : c.keys) HeadlessKeys({k});
    SelectColor(ColorKind::Group, hi, lo, br);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_EQ(hi, c.hi);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(br, c.br);
  }
}

TEST_F(ColorsTest, TheGroupKeyBoxAndThePickingKeyBox) {
  uint8_t hi = 0x51, lo = 0x50, br = 0x5F;
  Keys({Key::F2, Key::Enter, Key::Enter});
  SelectColor(ColorKind::Group, hi, lo, br);
  const auto& group = ScreensAtKeyWait[0];
  EXPECT_EQ(RowIn(group, 10).substr(14, 50), "\xc9" + std::string(48, '\xcd') + "\xbb");
  // The three starting values differ so that each can be recognised on screen: the frame has br
  // (0x5F), plain text lo (0x50) and key names hi (0x51). The text of row 12 starts in column 16,
  // which puts <Return> in columns 24 to 31 and <Esc> in 47 to 51.
  EXPECT_EQ(AttrIn(group, 15, 10), 0x5F);
  EXPECT_EQ(RowIn(group, 11).substr(15, 48), "   F1=Text Hilite  F2=Text Lolite  F3=Border    ");
  EXPECT_EQ(RowIn(group, 13).substr(15, 48), "         For selecting multiple colors          ");
  EXPECT_EQ(AttrIn(group, 16, 11), 0x50);
  EXPECT_EQ(AttrIn(group, 23, 12), 0x50);
  EXPECT_EQ(AttrIn(group, 24, 12), 0x51) << "<Return> in the bright colour";
  EXPECT_EQ(AttrIn(group, 31, 12), 0x51);
  EXPECT_EQ(AttrIn(group, 47, 12), 0x51);
  EXPECT_EQ(AttrIn(group, 52, 12), 0x50);
  EXPECT_EQ(MarkerIn(group), (std::pair<int, int>{0, 0})) << "no marker before a pick";
  const auto& picking = ScreensAtKeyWait[1];
  EXPECT_EQ(RowIn(picking, 13).substr(15, 48), std::string(12, ' ') + "Selecting Text Lolite" + std::string(15, ' '));
  EXPECT_EQ(MarkerIn(picking), (std::pair<int, int>{8, 20}));
  const auto& after = ScreensAtKeyWait[2];
  EXPECT_EQ(RowIn(after, 11).substr(15, 48), "   F1=Text Hilite  F2=Text Lolite  F3=Border    ");
  EXPECT_EQ(BlinkingCells(after), 0);
}

TEST_F(ColorsTest, KeysThatMeanNothingBeep) {
  uint8_t hi = 0x51, lo = 0x50, br = 0x5F;
  // 'x' beeps in the dialog, F5 and 'q' in the grid that F1 opened. The two Enters then take the
  // unmoved colour and close the dialog.
  Keys({'x', Key::F1, Key::F5, 'q', Key::Enter, Key::Enter});
  SelectColor(ColorKind::Group, hi, lo, br);
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(hi, 0x51);
}

TEST_F(ColorsTest, ABlinkingColourStartsOnItsCellWithoutTheBlink) {
  // 0x9F is 0x1F with the blink bit set. The grid has only 8 backgrounds, so the bit has no place
  // there and is gone from the result.
  uint8_t hi = 0x9F, lo = 0x9F, br = 0x9F;
  Keys({Key::Enter});
  SelectColor(ColorKind::Single, hi, lo, br);
  EXPECT_EQ(MarkerIn(ScreensAtKeyWait[0]), (std::pair<int, int>{68, 16}));
  EXPECT_EQ(hi, 0x1F);
}

TEST_F(ColorsTest, TheColoursMenuSetsEachItemsParameters) {
  struct Case {
    int item;
    std::vector<int> params;
  } cases[] = {{1, {23}}, {2, {24}}, {3, {25}}, {4, {33, 34, 35}}, {5, {36, 37, 38}}, {6, {39, 40, 41}},
               {7, {42, 43, 44}}, {8, {45, 46, 47}}, {9, {48, 49, 50}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The Downs count from item 1, which holds only because LastSelected is set back to 1 before
    // the menu opens.
    for (int i = 1; i < c.item; ++i) Keys({Key::Down});
    Keys({Key::Enter});
    // Each attribute one colour to the right.
    if (c.params.size() == 1)
      Keys({Key::Right, Key::Enter});
    else
      Keys({Key::F1, Key::Right, Key::Enter, Key::F2, Key::Right, Key::Enter, Key::F3, Key::Right, Key::Enter,
            Key::Enter});
    Keys({Key::Esc});
    // Read before the menu runs, as the expected value is derived from the old one: the background
    // stays and the foreground moves on by one, wrapping within its four bits, so 0x1F would
    // become 0x10.
    std::vector<int16_t> before;
    for (int n : c.params) before.push_back(Param(n));
    Windows.LastSelected = 1;
    DisplayColorsMenu();
    for (size_t i = 0; i < c.params.size(); ++i) {
      const int old = before[i] & 0xFF;
      EXPECT_EQ(Param(c.params[i]), (old & 0xF0) | ((old + 1) & 0x0F)) << c.params[i];
    }
  }
  // Checked after all nine items have run, so none of them may have touched it.
  EXPECT_EQ(Param(26), 0x70) << "the byte editor's colour is not offered";
}

TEST_F(ColorsTest, TheColoursMenuOpensOnTheLastItemChosenAndGivesItBack) {
  Windows.LastSelected = 1;
  Keys({Key::Esc});
  DisplayColorsMenu();
  const auto& s = ScreensAtKeyWait[0];
  EXPECT_EQ(RowIn(s, 7).substr(18, 2), "\xc9\xcd") << "(19, 8)-(63, 25) opens on rows 7..24";
  EXPECT_EQ(RowIn(s, 9).substr(22, 21), "      RIX Colors Menu");
  EXPECT_EQ(RowIn(s, 11).substr(22, 16), " Text color (1) ");
  EXPECT_EQ(RowIn(s, 20).substr(22, 6), " EXIT ");
  EXPECT_EQ(AttrIn(s, 23, 11), 0x0F) << "item 1 highlighted: text 7 made bright, on black";
  EXPECT_EQ(AttrIn(s, 23, 12), 0x57);
  Windows.LastSelected = 3;
  // The reference s points into this vector and is invalid from here on; checks on the first menu
  // screen must stay above.
  ScreensAtKeyWait.clear();
  // Starting on item 3, Down and Enter open item 4, a group, and the second Enter accepts it
  // unchanged. LastSelected must still come back as 3, not 4.
  Keys({Key::Down, Key::Enter, Key::Enter, Key::Esc});
  DisplayColorsMenu();
  EXPECT_EQ(AttrIn(ScreensAtKeyWait[0], 23, 13), 0x0F) << "item 3 first";
  EXPECT_EQ(Windows.LastSelected, 3);
}

}  // namespace
