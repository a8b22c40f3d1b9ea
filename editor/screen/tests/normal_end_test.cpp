/*
 * Runs the editor's exit to its end, checking the screen captured at each delay, then the final
 * text and cursor.
 */
#include "editor/screen/normal_end.h"

#include "editor/screen/tests/screen_fixture.h"

namespace {

TEST_F(ScreenTest, ExitEditorClosesInTwentyStepsAndEndsWithCodeZero) {
  UseSpy();
  SetCursorType(6, 7);
  StoreCursorShape(true);
  SetCursorShape(CursorShape::Overwrite);
  FillPattern();
  EXPECT_EQ(ExitCodeOf([] { ExitEditor(); }), 0);

  ASSERT_EQ(Spy.atDelay.size(), 20u);
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Spy.delayMs[static_cast<size_t>(k)], 10);
    const auto& s = Spy.atDelay[static_cast<size_t>(k)];
    // The blank box grows from the middle: k = 0 gives corners (11, 10) and (70, 16), k = 19 gives
    // (1, 1) and (80, 25).
    int i = 10 - k / 2, j = 2 - k % 2;
    int x1 = i + j - 1, y1 = i, x2 = 82 - i - j, y2 = 26 - i;
    EXPECT_EQ(CharIn(s, x1, y1), ' ');
    EXPECT_EQ(AttrIn(s, x1, y1), 0x07);
    EXPECT_EQ(CharIn(s, x2, y2), ' ');
    // The cell just outside must still hold the pattern; at column 1 there is none.
    if (x1 > 1) {
      EXPECT_EQ(CharIn(s, x1 - 1, y1), PatternChar(x1 - 1, y1));
    }
    if (y1 > 1) {
      EXPECT_EQ(CharIn(s, x1, y1 - 1), PatternChar(x1, y1 - 1));
    }
  }
  EXPECT_EQ(ScreenRow(1), "RIX has Completed!" + std::string(62, ' '));
  EXPECT_EQ(CellAttr(1, 1), 0x1F);
  EXPECT_EQ(CellAttr(19, 1), 0x07);
  for (int r = 2; r <= 25; ++r) ASSERT_EQ(ScreenRow(r), std::string(80, ' ')) << r;
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  // The shape stored before the switch to Overwrite is back.
  EXPECT_EQ(Cursor.startLine, 6);
  EXPECT_EQ(Cursor.endLine, 7);
}

}  // namespace
