// The calculator: its box cell by cell, key sequences and the display they
// leave, the number texts, and the screen it gives back when it closes (also
// when it cannot open).
#include "editor/screen/calculator.h"

#include "common/heap.h"
#include "editor/core/tests/dry_steps.h"
#include "editor/screen/tests/screen_fixture.h"

namespace {

// The screen and cursor as they stood when the keys of the script ran out
// (then Esc closed the calculator).
std::vector<uint8_t> ScreenAtEnd;
CursorState CursorAtEnd;

// Keys written as text: \x01 is F1 (clear entry), \x02 F2 (clear all), \r Enter.
std::vector<KeyCode> KeysOf(const std::string& text) {
  std::vector<KeyCode> keys;
  for (unsigned char c : text) keys.push_back(c == 1 ? Key::F1 : c == 2 ? Key::F2 : c);
  return keys;
}

const std::string TopFrame = "\xC9" + std::string(14, '\xCD') + "\xBB";
const std::string Divider = "\xBA" + std::string(14, '\xCD') + "\xBA";
const std::string BottomFrame = "\xC8" + std::string(14, '\xCD') + "\xBC";

}  // namespace

class CalculatorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Settings.CalcHi = 0x1E;
    Settings.CalcLo = 0x2A;
    Settings.CalcBorder = 0x3B;
  }

  // Runs the calculator at (x, y) on the keys; the screen when they ran out
  // is ScreenAtEnd.
  void Run(const std::vector<KeyCode>& keys, int x = 32, int y = 10) {
    GiveWhenDry({{Key::Esc}});
    for (KeyCode k : keys) HeadlessKeys({k});
    Calculator(x, y);
    ASSERT_EQ(DrySeen.size(), 1u) << "the calculator closed before its keys ran out";
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    ScreenAtEnd = DrySeen[0].screen;
    CursorAtEnd = DrySeen[0].cursor;
  }

  // The 11 cells of the display at the box of (32, 10).
  static std::string Display() { return TextIn(ScreenAtEnd, 11, 34, 44); }
};

TEST_F(CalculatorTest, BoxCellByCell) {
  FillPattern();
  Run({});
  // b frame and fill, h bright, l dim.
  const struct {
    std::string text, attrs;
  } rows[11] = {
      {TopFrame, "bbbbbbbbbbbbbbbb"},
      {"\xBA           0  \xBA", "bbhhhhhhhhhhhbbb"},
      {Divider, "bbbbbbbbbbbbbbbb"},
      {"\xBA A B  1 2 3 / \xBA", "bblllbbhhhhhblbb"},
      {"\xBA C D  4 5 6 * \xBA", "bblllbbhhhhhblbb"},
      {"\xBA E F  7 8 9 - \xBA", "bblllbbhhhhhblbb"},
      {"\xBA        0   + \xBA", "bbbbbbbhhhhhblbb"},
      {Divider, "bbbbbbbbbbbbbbbb"},
      {"\xBA Dec Esc:Exit \xBA", "bbhhhhhhhhhhhhbb"},
      {"\xBA F1:CE  F2:C  \xBA", "bbhhhhhhhhhhhhbb"},
      {BottomFrame, "bbbbbbbbbbbbbbbb"},
  };
  for (int r = 0; r < 11; ++r) {
    SCOPED_TRACE("box row " + std::to_string(r));
    EXPECT_EQ(TextIn(ScreenAtEnd, 10 + r, 32, 47), rows[r].text);
    for (int c = 0; c < 16; ++c) {
      const char a = rows[r].attrs[static_cast<size_t>(c)];
      const uint8_t want = a == 'h' ? Settings.CalcHi : a == 'l' ? Settings.CalcLo : Settings.CalcBorder;
      EXPECT_EQ(AttrIn(ScreenAtEnd, 32 + c, 10 + r), want) << "column " << 32 + c;
    }
  }
  // Nothing outside the box was touched, and the cursor was hidden.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (r < 10 || r > 20 || c < 32 || c > 47) {
        ASSERT_EQ(CharIn(ScreenAtEnd, c, r), PatternChar(c, r)) << c << "," << r;
      }
  EXPECT_GT(CursorAtEnd.startLine, CursorAtEnd.endLine);
}

TEST_F(CalculatorTest, KeySequencesAndTheirDisplays) {
  const struct {
    const char* keys;
    const char* display;
  } cases[] = {
      {"12+30=", "         42"},
      {"12+30\r", "         42"},
      {"12+30=+8=", "         50"},
      {"7/0=", " Divide Err"},
      {"99999999999*99=", "   Overflow"},
      {"2.5+12=", "       14.5"},
      {"1.25+1.5=", "       2.75"},
      {"0.5", "        0.5"},
      {"07", "          7"},
      {"5-9=", "         -4"},
      {"5-9=*2=", "         -8"},
      {"0.1+0.2=", "        0.3"},
      {"10/4=", "          3"},          // no digits after the point in either text: rounded
      {"10.0/4=", "        2.5"},
      {"1.000/3=", "      0.333"},
      {"=", "          0"},              // no operator: the previous result, 0 at first
      {"12=", "          0"},
      {"12+30==", "         42"},
      {"12+*3=", "         36"},          // a second operator replaces the first
      {"12+", "          0"},            // the second operand shows: "0" at opening,
      {"1+2=3+", "           "},          // empty after =
      {"12+30", "         30"},
      {"12+30\x01", "          0"},        // clear entry: the second operand
      {"12+30\x01" "5=", "         17"},
      {"12\x01", "          0"},
      {"12+30\x02", "          0"},        // clear all
      {"12+30\x02=", "          0"},
      {"7/0=5+1=", "          6"},        // after an error a digit starts a new number
      {"7/0=+5=", "          5"},         // the empty first operand counts as 0
      {"42=7", "          7"},
      {"1A2", "         12"},            // A..F are no digits in decimal mode
      {"6*7=A", "         42"},          // not even right after a result
      {"123456789012", "12345678901"},   // at most 11 characters
      {"1.2.3", "      1.2.3"},           // a second point is taken into the text,
      {"1.2.3+1=", "      1.000"},        // which then counts as 0
      {"0.0000000001", "0.000000000"},   // 11 characters: the last 1 is not taken
      {"9999999999+1=", "10000000000"},
      {"99999999999+1=", "   Overflow"},
      {"0*99999999999=", "          0"},
      {"-12", "         12"},            // "-" chooses the operator
      {"12x(G\t", "         12"},         // keys the calculator does not know
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(KeysOf(c.keys));
    EXPECT_EQ(Display(), c.display);
  }
}

TEST_F(CalculatorTest, HexadecimalMode) {
  const struct {
    const char* keys;
    const char* display;
    const char* mode;  // the label at row y + 8
  } cases[] = {
      {" ", "          0", "Hex"},
      {" FF+1=", "        100", "Hex"},
      {" ff+1=", "        100", "Hex"},
      {" FF+1= ", "        256", "Dec"},
      {" 5-9=", "          4", "Hex"},        // the sign is dropped
      {" 7/2=", "          3", "Hex"},        // and the fraction
      {" 1.2", "         12", "Hex"},         // "." is no digit here
      {" 123456789A", "  123456789", "Hex"},  // a tenth digit is not taken
      {" FFFFFFFF+1=", "  100000000", "Hex"}, // above 32 bits
      {" FFFFFFFFF+1=", " 1000000000", "Hex"},
      {" FFFFFFFFF+1= ", "68719476736", "Dec"},
      {" FFFFFFFFF*FFF=", "   Overflow", "Hex"},
      {"255 ", "         FF", "Hex"},
      {"99999999999 ", " 174876E7FF", "Hex"},
      {"2.5+12= ", "          E", "Hex"},
      {"2.5+12=  ", "       14.0", "Dec"},     // the decimals of the last result stay
      {"1+2.5 =", "          3", "Hex"},       // a point ends a hexadecimal number
      {"12 ", "          C", "Hex"},
      {"12 3", "         C3", "Hex"},         // the converted operand is typed on
      {" A\x02", "          0", "Hex"},       // clear all keeps the mode
      {" F/0=", " Divide Err", "Hex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(KeysOf(c.keys));
    EXPECT_EQ(Display(), c.display);
    EXPECT_EQ(TextIn(ScreenAtEnd, 18, 34, 36), c.mode);
    const uint8_t hexLabels = std::string(c.mode) == "Hex" ? Settings.CalcHi : Settings.CalcLo;
    EXPECT_EQ(AttrIn(ScreenAtEnd, 34, 13), hexLabels);
    EXPECT_EQ(AttrIn(ScreenAtEnd, 36, 15), hexLabels);
  }
}

TEST_F(CalculatorTest, TheChosenOperatorIsBright) {
  const struct {
    const char* keys;
    int brightRow;  // 0: none
  } cases[] = {{"1/", 13}, {"1*", 14}, {"1-", 15}, {"1+", 16}, {"1+*", 14}, {"1+2=", 0}, {"1+\x02", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(KeysOf(c.keys));
    for (int row = 13; row <= 16; ++row)
      EXPECT_EQ(AttrIn(ScreenAtEnd, 45, row), row == c.brightRow ? Settings.CalcHi : Settings.CalcLo) << row;
  }
}

TEST_F(CalculatorTest, ClosingPutsBackCellsAndCursor) {
  for (bool explode : {false, true}) {
    SCOPED_TRACE(explode ? "exploding" : "plain");
    Settings.ExplodeFrames = explode;
    FillPattern();
    GotoXY(7, 3);
    SetEditCursorShape(false);
    const std::vector<uint8_t> before = Snapshot();
    const CursorState cursor = Cursor;
    Run(KeysOf("12+30="));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Cursor.col, cursor.col);
    EXPECT_EQ(Cursor.row, cursor.row);
    EXPECT_EQ(Cursor.startLine, cursor.startLine);
    EXPECT_EQ(Cursor.endLine, cursor.endLine);
    EXPECT_EQ(SaveDepth(), 0);
    EXPECT_TRUE(ScreenReserveHeld());
  }
}

TEST_F(CalculatorTest, PositionIsKeptOnTheScreen) {
  const struct {
    int x, y, atX, atY;
  } cases[] = {{70, 20, 65, 13}, {65, 13, 65, 13}, {1, 1, 1, 1}, {0, 0, 1, 1}, {-5, 5, 1, 5}, {999, 999, 65, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    HeadlessStart();
    Run({}, c.x, c.y);
    EXPECT_EQ(TextIn(ScreenAtEnd, c.atY, c.atX, c.atX + 15), TopFrame);
    EXPECT_EQ(TextIn(ScreenAtEnd, c.atY + 10, c.atX, c.atX + 15), BottomFrame);
    EXPECT_EQ(TextIn(ScreenAtEnd, c.atY + 1, c.atX + 12, c.atX + 12), "0");
    // Every cell of the box is written, none outside it.
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) {
        const bool inside = r >= c.atY && r <= c.atY + 10 && col >= c.atX && col <= c.atX + 15;
        ASSERT_EQ(CharIn(ScreenAtEnd, col, r) != 0, inside) << col << "," << r;
      }
  }
}

// No room to save the screen: nothing opens and no key is read.
TEST_F(CalculatorTest, RefusedWhenTheScreenCannotBeSaved) {
  CaptureMessages();
  SetStandingText("NOTES.TXT");
  // The stack is full.
  ASSERT_TRUE(SaveScreen(1, 1, 2, 2));
  ASSERT_TRUE(SaveScreen(1, 1, 2, 2));
  ASSERT_TRUE(SaveScreen(1, 1, 2, 2));
  FillPattern();
  HeadlessKeys({'1', Key::Esc});
  Calculator(32, 10);
  EXPECT_EQ(HeadlessKeysLeft(), 2);
  ASSERT_EQ(RowsAtDelay.size(), 1u);
  EXPECT_EQ(RowsAtDelay[0].substr(0, 32), " Max screen save depth reached! ");
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(CellChar(32, r), PatternChar(32, r));
  EXPECT_EQ(SaveDepth(), 3);
  for (int k = 0; k < 3; ++k) RestoreScreen(1, 1, 2, 2);

  // The heap has no room for the image (the reserve went to an earlier save).
  RowsAtDelay.clear();
  ASSERT_TRUE(SaveScreen(1, 1, 2, 2));
  const uint32_t size = HeapMaxAvail();
  void* filler = HeapGet(size, 1);
  ASSERT_NE(filler, nullptr);
  FillPattern();
  Calculator(32, 10);
  EXPECT_EQ(HeadlessKeysLeft(), 2);
  ASSERT_EQ(RowsAtDelay.size(), 1u);
  EXPECT_EQ(RowsAtDelay[0].substr(0, 24), " No Memory for Screens! ");
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(CellChar(32, r), PatternChar(32, r));
  EXPECT_EQ(SaveDepth(), 1);
  HeapRelease(filler, size);
  RestoreScreen(1, 1, 2, 2);
}

TEST(CalculatorNumbers, FixedText) {
  const struct {
    double v;
    int decimals, width;
    const char* text;
  } cases[] = {
      {42, 0, 11, "         42"},    {-4, 0, 11, "         -4"},  {2.75, 2, 11, "       2.75"},
      {2.5, 0, 0, "3"},               {-2.5, 0, 0, "-3"},             {0.125, 2, 0, "0.13"},
      {2.675, 2, 0, "2.68"},          {0.1 + 0.2, 1, 0, "0.3"},       {-0.0001, 2, 0, "0.00"},
      {999.96, 1, 0, "1000.0"},       {0, 3, 0, "0.000"},             {1e-9, 9, 0, "0.000000001"},
      {12345678901.0, 0, 10, "12345678901"}, {1e22, 0, 0, "10000000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FixedText(c.v, c.decimals, c.width), c.text) << c.v;
  EXPECT_GT(FixedText(1e300 * 1e300, 0, 10).size(), 11u);
}

TEST(CalculatorNumbers, ReadingTexts) {
  const struct {
    const char* text;
    double dec, hex;
    int decimals;
  } cases[] = {
      {"42", 42, 0x42, 0},          {"         -4", -4, 0, 0}, {"2.5", 2.5, 2, 1},   {"0.", 0, 0, 0},
      {".5", 0.5, 0, 1},            {".", 0, 0, 0},             {"1.2.3", 0, 1, 3},   {"", 0, 0, 0},
      {"FF", 0, 255, 0},            {"       14.0", 14, 0x14, 1}, {"1000000000", 1e9, 68719476736.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecimalValue(c.text), c.dec);
    EXPECT_EQ(HexValue(c.text), c.hex);
    EXPECT_EQ(DecimalsOf(c.text), c.decimals);
  }
  EXPECT_EQ(HexText(0), "0");
  EXPECT_EQ(HexText(-255.9), "FF");
  EXPECT_EQ(HexText(4294967296.0), "100000000");
  EXPECT_EQ(HexText(99999999999.0), "174876E7FF");
  EXPECT_EQ(HexText(1e30), "FFFFFFFFFFF");  // at most 11 digits are held
}

// Ctrl-F1 shows the ASCII table over the calculator; when it closes the
// calculator is as it was, its cursor still hidden, and goes on computing.
TEST_F(CalculatorTest, AsciiTableOverTheCalculator) {
  GiveWhenDry({{Key::CtrlF1}, {'x'}, {'+', '3', '0', '='}, {Key::Esc}});
  HeadlessType("12");
  Calculator(32, 10);
  ASSERT_EQ(DrySeen.size(), 4u);
  EXPECT_EQ(CharOf(DrySeen[1], Settings.AsciiX, Settings.AsciiY), 0xC9);
  EXPECT_EQ(DrySeen[2].screen, DrySeen[0].screen);
  EXPECT_GT(DrySeen[2].cursor.startLine, DrySeen[2].cursor.endLine);
  EXPECT_EQ(TextOf(DrySeen[3], 11, 34, 44), "         42");
}
