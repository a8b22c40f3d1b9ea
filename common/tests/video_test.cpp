/*
 * Checks text output, scrolling, frames and rectangle copies by reading screen cells back, and
 * what a key script does once it is used up. The screen is shared state, so each test calls
 * HeadlessStart first, and the copy test repeats it for every rectangle. Columns and rows count
 * from 1; FASTDISPLAY and the Cell readers take the column first, ScreenText the row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/testing/headless.h"
#include "common/video.h"

TEST(Fastdisplay, WrapsPastColumn80AndIgnoresEmptyText) {
  HeadlessStart();
  // Columns 75 to 80 hold six characters, so the last four of the ten go on at column 1 of row 4.
  FASTDISPLAY(75, 3, 0x1F, "ABCDEFGHIJ");
  EXPECT_EQ(ScreenText(3, 75, 80), "ABCDEF");
  EXPECT_EQ(ScreenText(4, 1, 4), "GHIJ");
  EXPECT_EQ(CellAttr(2, 4), 0x1F);
  FASTDISPLAY(1, 1, 0x30, "");
  // Cells are zero after the start, so a zero here shows that empty text writes neither a
  // character nor a colour.
  EXPECT_EQ(CellChar(1, 1), 0);
  EXPECT_EQ(CellAttr(1, 1), 0);
}

TEST(ScrollRect, MovesRowsAndBlanksOpenedOnes) {
  HeadlessStart();
  FASTDISPLAY(1, 1, 7, "one");
  FASTDISPLAY(1, 2, 7, "two");
  // A negative count moves rows down: row 1 opens up blank in the given colour, "one" lands on row
  // 2 and "two" on row 3. A positive count moves them up.
  ScrollRect(1, 1, 10, 3, -1, 0x20);
  EXPECT_EQ(ScreenText(1, 1, 3), "   ");
  EXPECT_EQ(CellAttr(1, 1), 0x20);
  EXPECT_EQ(ScreenText(2, 1, 3), "one");
  EXPECT_EQ(ScreenText(3, 1, 3), "two");
  ScrollRect(1, 1, 10, 3, 1, 0x20);
  EXPECT_EQ(ScreenText(1, 1, 3), "one");
  // A count of zero moves nothing and blanks the whole rectangle.
  ScrollRect(1, 1, 10, 3, 0, 0x11);
  EXPECT_EQ(ScreenText(2, 1, 3), "   ");
  EXPECT_EQ(CellAttr(10, 3), 0x11);
  // Column 11 is just outside the rectangle and must keep its start value.
  EXPECT_EQ(CellAttr(11, 3), 0);
}

TEST(DrawBox, DoubleFrameLeavesInsideAlone) {
  HeadlessStart();
  FASTDISPLAY(3, 2, 7, "x");
  // With corners at columns 2 and 5 and rows 1 and 3, the inside is columns 3 and 4 of row 2,
  // where the x already stands.
  DRAW_BOX(2, 1, 5, 3, 0x4E);
  EXPECT_EQ(CellChar(2, 1), 0xC9);
  EXPECT_EQ(CellChar(5, 1), 0xBB);
  EXPECT_EQ(CellChar(2, 3), 0xC8);
  EXPECT_EQ(CellChar(5, 3), 0xBC);
  EXPECT_EQ(CellChar(3, 1), 0xCD);
  EXPECT_EQ(CellChar(2, 2), 0xBA);
  EXPECT_EQ(CellChar(3, 2), 'x');
  EXPECT_EQ(CellAttr(3, 2), 7);
}

TEST(Headless, DryScriptIsReportedNotHung) {
  HeadlessStart();
  HeadlessKeys({Key::F1});
  EXPECT_EQ(ReadKey(), Key::F1);
  // The script held one key; a second read must throw, since waiting would never end.
  EXPECT_THROW(ReadKey(), HeadlessScriptDry);
}

// Rectangles that reach off the screen (a box placed by parameters of up to
// 999) copy only their cells on the screen, at their places in the buffer,
// and never touch memory beyond the 2000 cells or the buffer.
TEST(CopyRect, RectanglesOffTheScreenCopyOnlyTheirCellsOnIt) {
  const struct {
    const char* name;
    int x1, y1, x2, y2;
  } cases[] = {
      {"inside", 3, 2, 12, 6},       {"past the right and the bottom", 75, 22, 90, 30},
      {"wholly off", 100, 40, 999, 999}, {"before the top left", -4, -2, 3, 2},
      {"one cell at the end", 80, 25, 80, 25}, {"empty", 10, 5, 9, 5},
  };
  // Setting the low bit keeps the pattern nonzero and odd, so it differs from both the 0 expected
  // off the screen and the even 0x42 copied in later.
  auto cellByte = [](int col, int row, int b) { return static_cast<uint8_t>((col * 7 + row * 13 + b) | 1); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessStart();
    for (int r = 1; r <= ScreenRows; ++r)
      for (int col = 1; col <= ScreenCols; ++col)
        StoreCell((r - 1) * ScreenCols + col - 1, cellByte(col, r, 0), cellByte(col, r, 1));
    const bool empty = c.x2 < c.x1 || c.y2 < c.y1;
    const size_t w = empty ? 0 : static_cast<size_t>(c.x2 - c.x1 + 1), h = empty ? 0 : static_cast<size_t>(c.y2 - c.y1 + 1);
    std::vector<uint8_t> out(w * h * 2 + 2, 0xEE);  // two guard bytes after the rectangle
    CopyRectOut(c.x1, c.y1, c.x2, c.y2, out.data());
    for (size_t i = 0; i < w * h; ++i) {
      // The buffer is laid out by the full rectangle, not its visible part. From (-4,-2) to (3,2)
      // it is 8 wide, so the first visible cell, (1,1), is i = 29: 29 % 8 = 5 and 29 / 8 = 3.
      const int col = c.x1 + static_cast<int>(i % w), row = c.y1 + static_cast<int>(i / w);
      const bool on = col >= 1 && col <= ScreenCols && row >= 1 && row <= ScreenRows;
      ASSERT_EQ(out[2 * i], on ? cellByte(col, row, 0) : 0) << col << "," << row;
      ASSERT_EQ(out[2 * i + 1], on ? cellByte(col, row, 1) : 0) << col << "," << row;
    }
    EXPECT_EQ(out[w * h * 2], 0xEE);
    EXPECT_EQ(out[w * h * 2 + 1], 0xEE);

    // Back in, from a buffer of other bytes: only the rectangle's cells on
    // the screen change.
    std::vector<uint8_t> in(w * h * 2, 0x42);
    CopyRectIn(c.x1, c.y1, c.x2, c.y2, in.data());
    for (int r = 1; r <= ScreenRows; ++r)
      for (int col = 1; col <= ScreenCols; ++col) {
        // The empty case needs its own test here only to match the zero-sized buffer; every cell
        // must then keep its pattern.
        const bool inRect = !empty && col >= c.x1 && col <= c.x2 && r >= c.y1 && r <= c.y2;
        ASSERT_EQ(CellChar(col, r), inRect ? 0x42 : cellByte(col, r, 0)) << col << "," << r;
        ASSERT_EQ(CellAttr(col, r), inRect ? 0x42 : cellByte(col, r, 1)) << col << "," << r;
      }
  }
}
