/*
 * Exercises the small helpers of the screen layer: sorting a name table, the free-memory figures,
 * the title screen and the editor's normal end. The sort and the heap figure are checked against
 * independent results, from std::sort and HeapFreeBytes. The two screens are checked cell by cell
 * over a known pattern, and the closing animation through the snapshots that the spy takes at its
 * delays.
 */
#include "editor/screen/small_tools.h"

#include <algorithm>
#include <random>

#include "common/heap.h"
#include "config/config_block.h"
#include "editor/screen/tests/screen_fixture.h"

namespace {

// ---------------------------------------------------------------- name sort

TEST_F(ScreenTest, SortNamesOrdersByCharacterCodes) {
  // Names occupy slots 1 to n; slot 0 and what follows slot n must stay in place, as "LAST" does
  // with n = 3. Codes compare as unsigned, which puts 0xE1 after 'z', and an empty name comes
  // first.
  struct {
    std::vector<std::string> in;
    int n;
    std::vector<std::string> out;
  } cases[] = {
      {{"-", "B.TXT", "A.TXT", "AB.TXT"}, 3, {"-", "A.TXT", "AB.TXT", "B.TXT"}},
      {{"-", "Z", "A"}, 1, {"-", "Z", "A"}},
      {{"-"}, 0, {"-"}},
      {{"-", "C", "B", "A", "LAST"}, 3, {"-", "A", "B", "C", "LAST"}},
      {{"-", "\xE1", "z", "A", "a", "_"}, 5, {"-", "A", "_", "a", "z", "\xE1"}},
      {{"-", "AB", "A", "AB", "", "A"}, 5, {"-", "", "A", "A", "AB", "AB"}},
      {{"-", "WORK", "DOC", "BIN"}, 3, {"-", "BIN", "DOC", "WORK"}},
  };
  for (auto& c : cases) {
    SortNames(c.in, c.n);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST_F(ScreenTest, SortNamesSortsLargeTables) {
  // A fixed seed gives the same table on every run. Seven characters and lengths from 0 to 12 make
  // empty names, repeats and common beginnings likely.
  std::mt19937 rng(7);
  std::vector<std::string> names{"unused"};
  for (int i = 0; i < 500; ++i) {
    std::string s;
    int len = static_cast<int>(rng() % 13);
    for (int k = 0; k < len; ++k) s += static_cast<char>("AB.1_Z\xE1"[rng() % 7]);
    names.push_back(s);
  }
  std::vector<std::string> expected = names;
  // Sorting starts at slot 1 because slot 0 is not a name. std::string also compares its
  // characters as unsigned, so 0xE1 falls in the same place.
  std::sort(expected.begin() + 1, expected.end());
  SortNames(names, 500);
  EXPECT_EQ(names, expected);
}

// ---------------------------------------------------------------- memory figures

TEST_F(ScreenTest, FreeHeapKBFollowsTheArena) {
  int before = FreeHeapKB();
  EXPECT_EQ(before, static_cast<int>(HeapFreeBytes() / 1024));
  void* b = HeapGet(10 * 1024);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(FreeHeapKB(), before - 10);
  void* c = HeapGet(1);
  ASSERT_NE(c, nullptr);
  // Whether one more byte lowers the rounded figure depends on how much was free, so the
  // expectation is computed from HeapFreeBytes instead of from before.
  EXPECT_EQ(FreeHeapKB(), static_cast<int>(HeapFreeBytes() / 1024));
  HeapRelease(c, 1);
  HeapRelease(b, 10 * 1024);
  EXPECT_EQ(FreeHeapKB(), before);
}

TEST_F(ScreenTest, DosFreeBytesIsTheHostsAvailableMemory) {
  // The amount varies with the host, so the test asks just for a positive number of whole
  // kilobytes.
  double bytes = DosFreeBytes();
  EXPECT_GT(bytes, 0.0);
  EXPECT_EQ(static_cast<long long>(bytes) % 1024, 0);
}

// ---------------------------------------------------------------- title screen

TEST_F(ScreenTest, TitleScreenShowsTheBannerAndRelease) {
  FillPattern();
  auto before = Snapshot();
  ShowTitle();
  EXPECT_EQ(CellChar(1, 1), 0xC9);
  EXPECT_EQ(CellChar(80, 23), 0xBC);
  EXPECT_EQ(CellAttr(1, 1), Settings.TitleBorder);
  EXPECT_EQ(CellChar(2, 2), ' ');
  EXPECT_EQ(CellAttr(2, 2), 0);
  // The release is spelled out here as well as compared with ReleaseText, so a new release number
  // means changing this text too.
  EXPECT_EQ(ScreenText(22, 5, 15), "Release 2.4");
  EXPECT_EQ(ScreenText(22, 5, 15), ReleaseText());
  EXPECT_EQ(CellAttr(5, 22), Settings.TitleLo);
  const uint8_t bannerAttr = 0x7E;  // background of TitleLo 0x71, foreground of TitleHi 0x1E
  // The pattern consists of lower-case letters, so a 0xDB cell found in rows 1 to 23 was drawn by
  // ShowTitle and must lie inside the banner's area.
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

// ---------------------------------------------------------------- normal end

TEST_F(ScreenTest, ExitEditorClosesInTwentyStepsAndEndsWithCodeZero) {
  UseSpy();
  // The shape 6 to 7 is kept and then replaced by another, so finding 6 and 7 at the end shows
  // that ExitEditor brought the kept one back.
  SetCursorType(6, 7);
  StoreCursorShape(true);
  SetCursorShape(CursorOverwrite);
  FillPattern();
  EXPECT_EQ(ExitCodeOf([] { ExitEditor(); }), 0);

  ASSERT_EQ(Spy.atDelay.size(), 20u);
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Spy.delayMs[static_cast<size_t>(k)], 10);
    const auto& s = Spy.atDelay[static_cast<size_t>(k)];
    // The blank area grows from the middle, by a row and by a column in turn: k = 0 gives columns
    // 11 to 70 and rows 10 to 16, k = 1 widens it to columns 10 to 71, k = 2 adds rows 9 and 17,
    // and k = 19 covers the whole screen.
    int i = 10 - k / 2, j = 2 - k % 2;
    int x1 = i + j - 1, y1 = i, x2 = 82 - i - j, y2 = 26 - i;
    EXPECT_EQ(CharIn(s, x1, y1), ' ');
    EXPECT_EQ(AttrIn(s, x1, y1), 0x07);
    EXPECT_EQ(CharIn(s, x2, y2), ' ');
    // Once the area touches the screen's edge there is no older cell beyond it, and CharIn would
    // index outside the row.
    if (x1 > 1) {
      EXPECT_EQ(CharIn(s, x1 - 1, y1), PatternChar(x1 - 1, y1));
    }
    if (y1 > 1) {
      EXPECT_EQ(CharIn(s, x1, y1 - 1), PatternChar(x1, y1 - 1));
    }
  }
  // The message takes 18 columns in 0x1F, and the other 62 keep the 0x07 of the cleared screen.
  EXPECT_EQ(ScreenRow(1), "RIX has Completed!" + std::string(62, ' '));
  EXPECT_EQ(CellAttr(1, 1), 0x1F);
  EXPECT_EQ(CellAttr(19, 1), 0x07);
  for (int r = 2; r <= 25; ++r) ASSERT_EQ(ScreenRow(r), std::string(80, ' ')) << r;
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(Cursor.startLine, 6);
  EXPECT_EQ(Cursor.endLine, 7);
}

}  // namespace
