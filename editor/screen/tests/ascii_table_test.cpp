/*
 * Drives the ASCII table with scripted keys and checks the screens it leaves. Keys are queued
 * before the table opens, since the call returns after a closing key; the fixture's Spy gathers
 * one screen per key wait, so entry 0 is the opening page and entry i the page after i paging
 * keys. The page lives in ScreenLayer.AsciiPage and outlasts a call, so a test that opens the
 * table repeatedly must reset it or count on it.
 */
#include "editor/screen/ascii_table.h"

#include <cstdio>

#include "editor/core/commands.h"
#include "editor/screen/tests/tools_fixture.h"

namespace {

class AsciiTableTest : public ToolTest {
 protected:
  // The three attributes must differ: a map keeps the first of equal keys, and a frame cell could
  // then pass for a text cell.
  std::map<uint8_t, char> AsciiColours() const {
    return {{Settings.AsciiHi, 'H'}, {Settings.AsciiLo, 'L'}, {Settings.AsciiBorder, 'B'}};
  }
};

TEST_F(AsciiTableTest, TheFirstOpeningShowsTheControlCharactersNulToBel) {
  auto before = EditingScreen(true);
  HeadlessKeys({Key::Esc});
  PerformCommand(Key::CtrlF1);
  ASSERT_EQ(Spy.atKeyWait.size(), 1u);
  const auto& shown = Spy.atKeyWait[0];
  const std::vector<std::string> glyphs = {
      "╔════════════════════╗",
      "║  D  H Ch  Ctrl Mem ║",
      "║════════════════════║",
      "║  0 00      ^@  NUL ║",
      "║  1 01  ☺   ^A  SOH ║",
      "║  2 02  ☻   ^B  STX ║",
      "║  3 03  ♥   ^C  ETX ║",
      "║  4 04  ♦   ^D  EOT ║",
      "║  5 05  ♣   ^E  ENQ ║",
      "║  6 06  ♠   ^F  ACK ║",
      "║  7 07  •   ^G  BEL ║",
      "║════════════════════║",
      "║ ↑=Up ↓=Dn ESC=Exit ║",
      "╚════════════════════╝",
  };
  const std::vector<std::string> colours = {
      "BBBBBBBBBBBBBBBBBBBBBB", "BHHHHHHHHHHHHHHHHHHHHB", "BBBBBBBBBBBBBBBBBBBBBB", "BLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLB", "BLLLLLLLLLLLLLLLLLLLLB", "BLLLLLLLLLLLLLLLLLLLLB", "BLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLB", "BLLLLLLLLLLLLLLLLLLLLB", "BLLLLLLLLLLLLLLLLLLLLB", "BBBBBBBBBBBBBBBBBBBBBB",
      "BHHHHHHHHHHHHHHHHHHHHB", "BBBBBBBBBBBBBBBBBBBBBB",
  };
  EXPECT_EQ(Glyphs(shown, 58, 2, 79, 15), glyphs);
  EXPECT_EQ(Colours(shown, 58, 2, 79, 15, AsciiColours()), colours);
  EXPECT_EQ(CharIn(shown, 67, 5), 0);  // code 0 is its own cell, not a blank
  ExpectSameOutside(shown, before, 58, 2, 79, 15);
  EXPECT_EQ(Spy.cursorAtKeyWait[0].startLine, HiddenStart);
  ExpectPutBack(before);
}

// Pages 1 to 4 hold 8 control codes each, later ones 16 codes in two columns. 8 Down keys lead to
// page 9, which starts at 32 + 4 * 16 = 96, so 100 stands in its fifth line beside 108.
TEST_F(AsciiTableTest, LinesHoldDecimalHexAndGlyph) {
  struct {
    int pageKeys;     // Down keys from page 1
    int code;         // the line that starts with this code
    std::string line; // its 20 cells
  } cases[] = {
      {1, 10, std::string(" 10 0A  \x0A   ^J  LF  ")},
      {3, 27, std::string(" 27 1B  \x1B   ^[  ESC ")},
      {3, 28, std::string(" 28 1C  \x1C   ^\\  FS  ")},
      {3, 31, std::string(" 31 1F  \x1F   ^_  US  ")},
      {4, 32, " 32 20     40 28  ( "},
      {8, 100, "100 64  d 108 6C  l "},
      {17, 247, "247 F7  \xF7 255 FF  \xFF "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Spy = WaitSpy{};
    // The previous case left the table on its own page, and pageKeys counts from page 1.
    ScreenLayer.AsciiPage = 1;
    for (int i = 0; i < c.pageKeys; ++i) HeadlessKeys({Key::Down});
    HeadlessKeys({Key::Esc});
    AsciiTable(58, 2);
    const auto& page = Spy.atKeyWait.back();
    int row = 0;
    // With the box's top at row 2, the frame, heading and divider take rows 2 to 4, leaving 5 to
    // 12 for codes. A row still 0 afterwards means that no line starts with the code.
    for (int r = 5; r <= 12; ++r)
      if (std::stoi(TextIn(page, r, 59, 61)) == c.code) row = r;
    ASSERT_NE(row, 0);
    EXPECT_EQ(TextIn(page, row, 59, 78), c.line);
  }
}

// Every code 0..255 is on exactly one page, with its decimal value, its two
// hexadecimal digits and its own glyph.
TEST_F(AsciiTableTest, TheEighteenPagesShowEveryCodeOnce) {
  for (int i = 0; i < 17; ++i) HeadlessKeys({Key::PgDn});
  HeadlessKeys({Key::Esc});
  AsciiTable(1, 1);
  ASSERT_EQ(Spy.atKeyWait.size(), 18u);
  int seen[256] = {};
  for (const auto& page : Spy.atKeyWait) {
    const bool control = TextIn(page, 2, 2, 21) == "  D  H Ch  Ctrl Mem ";
    if (!control) {
      EXPECT_EQ(TextIn(page, 2, 2, 21), "  D  H Ch   D  H Ch ");
    }
    for (int r = 4; r <= 11; ++r)
      for (int col : control ? std::vector<int>{2} : std::vector<int>{2, 12}) {
        const int code = std::stoi(TextIn(page, r, col, col + 2));
        // Must stop the test on a bad code, as the next line uses it as an index into seen.
        ASSERT_TRUE(code >= 0 && code <= 255) << code;
        ++seen[code];
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", code);
        // Within an entry the hexadecimal digits start 4 cells after the decimal value and the
        // glyph stands 8 after it; a second entry starts 10 cells on.
        EXPECT_EQ(TextIn(page, r, col + 4, col + 5), hex);
        EXPECT_EQ(CharIn(page, col + 8, r), code);
      }
  }
  // 4 pages of 8 and 14 pages of 16 make 256, so a code shown twice also leaves another one out.
  for (int code = 0; code < 256; ++code) EXPECT_EQ(seen[code], 1) << code;
}

TEST_F(AsciiTableTest, PagingKeysGoRoundAndThePageIsKeptForTheNextOpening) {
  // The first code shown after each key, from the first opening on.
  struct {
    // Up, PgUp and Home all step one page back, Down, PgDn and End one forward, wrapping between
    // 240 (page 18) and 0 (page 1). The first codes step by 8 up to 32, then by 16, so the last
    // Down reaches 64 on page 7.
    KeyCode key;
    int first;
  } steps[] = {
      {Key::Up, 240},  {Key::Down, 0},  {Key::PgDn, 8},  {Key::End, 16},  {Key::Home, 8},
      {Key::PgUp, 0},  {Key::Home, 240}, {Key::PgUp, 224}, {Key::End, 240}, {Key::PgDn, 0},
      {Key::Down, 8},  {Key::Down, 16}, {Key::Down, 24}, {Key::Down, 32}, {Key::Down, 48},
      {Key::Down, 64},
  };
  for (const auto& s : steps) HeadlessKeys({s.key});
  HeadlessKeys({'x'});
  AsciiTable(58, 2);
  ASSERT_EQ(Spy.atKeyWait.size(), std::size(steps) + 1);
  EXPECT_EQ(FirstCodeOnTable(Spy.atKeyWait[0]), 0);
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(FirstCodeOnTable(Spy.atKeyWait[i + 1]), steps[i].first) << i;
  EXPECT_EQ(ScreenLayer.AsciiPage, 7);

  Spy = WaitSpy{};
  HeadlessKeys({Key::Esc});
  AsciiTable(58, 2);
  EXPECT_EQ(FirstCodeOnTable(Spy.atKeyWait.at(0)), 64);
}

// Every key but the six paging keys closes the table at once; the letters H
// and P are keys like any other.
TEST_F(AsciiTableTest, AnyOtherKeyClosesAtOnceAndIsNotPassedOn) {
  const KeyCode keys[] = {Key::Esc, 'H', 'P', 'h', 'p', ' ', Key::Enter, Key::F1, Key::Left, Key::Right,
                          Key::CtrlF1, Key::CtrlPgUp, Key::Ins, 200};
  bool insert = false;
  for (KeyCode k : keys) {
    SCOPED_TRACE(k);
    insert = !insert;
    Spy = WaitSpy{};
    auto before = EditingScreen(insert);
    // Down waits behind the closing key: a table that stayed open would take it and wait a second
    // time. Reading it back at the end of the round also empties the queue for the next key.
    HeadlessKeys({k, Key::Down});
    AsciiTable(58, 2);
    EXPECT_EQ(Spy.atKeyWait.size(), 1u);
    ExpectPutBack(before);
    EXPECT_EQ(ScreenLayer.AsciiPage, 1);
    EXPECT_EQ(ReadKey(), Key::Down);
  }
}

// Positions from the parameters that would put the box off the screen move it
// to the nearest place where all of it is on the screen.
TEST_F(AsciiTableTest, ThePositionIsKeptOnTheScreen) {
  // The box is 22 by 14 cells, so the furthest corner is column 59 (59 + 21 = 80) and row 10,
  // where the bottom frame lies on row 23, just above the message row. Each coordinate is limited
  // by itself: (-5, 999) opens at (1, 10).
  struct {
    int x, y;      // parameters 10 and 11
    int col, row;  // where the box opens
  } cases[] = {
      {58, 2, 58, 2}, {70, 20, 59, 10}, {59, 10, 59, 10}, {0, 0, 1, 1},
      {-5, 999, 1, 10}, {999, -3, 59, 1}, {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Spy = WaitSpy{};
    Settings.AsciiX = c.x;
    Settings.AsciiY = c.y;
    auto before = EditingScreen(true);
    HeadlessKeys({Key::Esc});
    AsciiTableCommand();
    const auto& shown = Spy.atKeyWait.at(0);
    EXPECT_EQ(CharIn(shown, c.col, c.row), 0xC9);
    EXPECT_EQ(CharIn(shown, c.col + 21, c.row + 13), 0xBC);
    EXPECT_EQ(TextIn(shown, c.row + 1, c.col + 1, c.col + 20), "  D  H Ch  Ctrl Mem ");
    ExpectSameOutside(shown, before, c.col, c.row, c.col + 21, c.row + 13);
    ExpectPutBack(before);
  }
}

TEST_F(AsciiTableTest, AFullSaveStackOrNoMemoryShowsNoTable) {
  auto before = EditingScreen(true);
  ASSERT_NO_FATAL_FAILURE(StackTo(3));
  HeadlessKeys({'z'});
  AsciiTable(58, 2);
  // One save stays on the stack because the reserve is held at depth 0; there its memory could
  // still serve the table's save.
  UnstackTo(1);
  // 22 * 14 cells of 2 bytes make the 616, so 600 free bytes fall just short.
  ASSERT_NO_FATAL_FAILURE(LeaveFree(600));  // the box takes 616 bytes
  AsciiTable(58, 2);
  ASSERT_EQ(Spy.atDelay.size(), 2u);
  EXPECT_EQ(TextIn(Spy.atDelay[0], 24, 1, 32), " Max screen save depth reached! ");
  EXPECT_EQ(TextIn(Spy.atDelay[1], 24, 1, 24), " No Memory for Screens! ");
  EXPECT_EQ(SaveDepth(), 1);
  // The 'z' queued before the first attempt is still there, so neither refused opening read a key.
  EXPECT_EQ(HeadlessKeysLeft(), 1);
  EXPECT_TRUE(Spy.atKeyWait.empty());
  ExpectSameOutside(Snapshot(), before, 1, 24, 80, 24);
  UnstackTo(0);
}

}  // namespace
