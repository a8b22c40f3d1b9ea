#include <gtest/gtest.h>

#include "common/testing/headless.h"
#include "common/video.h"

TEST(Fastdisplay, WrapsPastColumn80AndIgnoresEmptyText) {
  HeadlessStart();
  FASTDISPLAY(75, 3, 0x1F, "ABCDEFGHIJ");
  EXPECT_EQ(ScreenText(3, 75, 80), "ABCDEF");
  EXPECT_EQ(ScreenText(4, 1, 4), "GHIJ");
  EXPECT_EQ(CellAttr(2, 4), 0x1F);
  FASTDISPLAY(1, 1, 0x30, "");
  EXPECT_EQ(CellChar(1, 1), 0);
  EXPECT_EQ(CellAttr(1, 1), 0);
}

TEST(ScrollRect, MovesRowsAndBlanksOpenedOnes) {
  HeadlessStart();
  FASTDISPLAY(1, 1, 7, "one");
  FASTDISPLAY(1, 2, 7, "two");
  ScrollRect(1, 1, 10, 3, -1, 0x20);
  EXPECT_EQ(ScreenText(1, 1, 3), "   ");
  EXPECT_EQ(CellAttr(1, 1), 0x20);
  EXPECT_EQ(ScreenText(2, 1, 3), "one");
  EXPECT_EQ(ScreenText(3, 1, 3), "two");
  ScrollRect(1, 1, 10, 3, 1, 0x20);
  EXPECT_EQ(ScreenText(1, 1, 3), "one");
  ScrollRect(1, 1, 10, 3, 0, 0x11);
  EXPECT_EQ(ScreenText(2, 1, 3), "   ");
  EXPECT_EQ(CellAttr(10, 3), 0x11);
  EXPECT_EQ(CellAttr(11, 3), 0);
}

TEST(DrawBox, DoubleFrameLeavesInsideAlone) {
  HeadlessStart();
  FASTDISPLAY(3, 2, 7, "x");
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
  EXPECT_THROW(ReadKey(), HeadlessScriptDry);
}
