#include "editor/screen/title.h"

#include "config/config_block.h"
#include "editor/screen/tests/screen_fixture.h"

namespace {

TEST_F(ScreenTest, TitleScreenShowsTheBannerAndRelease) {
  FillPattern();
  auto before = Snapshot();
  ShowTitle();
  EXPECT_EQ(CellChar(1, 1), 0xC9);
  EXPECT_EQ(CellChar(80, 23), 0xBC);
  EXPECT_EQ(CellAttr(1, 1), Settings.TitleBorder);
  EXPECT_EQ(CellChar(2, 2), ' ');
  EXPECT_EQ(CellAttr(2, 2), 0);
  EXPECT_EQ(ScreenText(22, 5, 15), "Release 2.4");
  EXPECT_EQ(ScreenText(22, 5, 15), ReleaseText());
  EXPECT_EQ(CellAttr(5, 22), Settings.TitleLo);
  const uint8_t bannerAttr = 0x7E;  // background of TitleLo 0x71, foreground of TitleHi 0x1E
  int blocks = 0;
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= 80; ++c)
      if (CellChar(c, r) == 0xDB) {
        ++blocks;
        ASSERT_GE(r, 3);
        ASSERT_LE(r, 9);
        ASSERT_GE(c, 18);
        ASSERT_EQ(CellAttr(c, r), bannerAttr);
      }
  // Every banner row holds blocks, starting at column 18 ("R").
  for (int r = 3; r <= 9; ++r) EXPECT_EQ(CellChar(18, r), 0xDB) << r;
  EXPECT_GT(blocks, 100);
  // Rows 24 and 25 are not the title's.
  EXPECT_EQ(ScreenRow(24), TextIn(before, 24, 1, 80));
  EXPECT_EQ(ScreenRow(25), TextIn(before, 25, 1, 80));
}

}  // namespace
