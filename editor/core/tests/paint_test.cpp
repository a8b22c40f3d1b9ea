// Painting: window rows with the block highlight, the give-way to paging
// keys, the dividers and rows 24 and 25.
#include <string>

#include "common/video.h"
#include "editor/core/paint.h"
#include "editor/core/startup.h"
#include "editor/core/tests/editor_fixture.h"

namespace {

// Lays known texts and filler into the headless screen, calls the painting code, then reads
// characters and attributes back cell by cell. Filler such as 'x' or '#' tells cells that were
// painted from cells left alone. The painter works from Ed, Settings and the cursor, which the
// base fixture sets up afresh before a test. A text has to be made before a block is marked or a
// line looked up, since both search the chain by number. Window edges run from left + 1 to right,
// so 0 and 80 mean columns 1 to 80.
class PaintTest : public EditorTest {
 protected:
  // Attribute of each column c1..c2 of a row as one char per cell: 'T'
  // text colour, 'B' block colour, '?' anything else.
  std::string Colours(int row, int c1 = 1, int c2 = 80) {
    std::string s;
    for (int c = c1; c <= c2; ++c) {
      uint8_t a = CellAttr(c, row);
      // Text colour is tested first, so if both settings held the same attribute a highlighted
      // cell would read 'T' and the block would not show up here.
      s += a == Settings.TextColor ? 'T' : a == Settings.BlockColor ? 'B' : '?';
    }
    return s;
  }
  // n must not be negative: the cast would turn it into an enormous length.
  static std::string Rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }
};

TEST_F(PaintTest, RowsShowTextFromLeftColThenCodeZeroCells) {
  MakeText({"", "hello world", "abc"});
  FASTDISPLAY(1, 1, 0x47, std::string(80, 'x'));
  PaintWindow(1, 3, 0, 80, 1, Ed.Active.TopLine, false);
  EXPECT_EQ(ScreenRow(1, false), std::string(80, '\0'));  // an empty line is 80 code-0 cells
  EXPECT_EQ(Colours(1), Rep('T', 80));
  // ScreenRow gives code-0 cells as blanks unless false is passed, so the next check reads the
  // cell itself to show that the text is followed by code 0.
  EXPECT_EQ(ScreenRow(2), "hello world" + std::string(69, ' '));
  EXPECT_EQ(CellChar(12, 2), 0);

  // From column 7 on, "hello world" leaves "world" in cells 1 to 5; the sixth cell is code 0 and
  // reads as a blank.
  PaintWindow(1, 3, 0, 80, 7, Ed.Active.TopLine, false);
  EXPECT_EQ(ScreenText(2, 1, 6), "world ");
  EXPECT_EQ(ScreenRow(3, false), std::string(80, '\0'));  // LeftCol past the end of "abc"
}

// Edges 40 and 70 give 30 cells, columns 41 to 70. The text of 60 characters is cut there, and the
// filler on both sides must survive.
TEST_F(PaintTest, WindowNarrowerThanScreenKeepsToItsColumns) {
  MakeText({std::string(60, 'a')});
  FASTDISPLAY(1, 1, 0x47, std::string(80, 'x'));
  PaintWindow(1, 1, 40, 70, 1, Ed.Active.TopLine, false);
  EXPECT_EQ(ScreenText(1, 1, 40), std::string(40, 'x'));
  EXPECT_EQ(ScreenText(1, 41, 70), std::string(30, 'a'));
  EXPECT_EQ(ScreenText(1, 71, 80), std::string(10, 'x'));
}

TEST_F(PaintTest, RowsPastTheTextAreBlankedInTextColour) {
  MakeText({"one", "two"});
  for (int r = 1; r <= 23; ++r) FASTDISPLAY(1, r, 0x47, std::string(80, 'x'));
  PaintWindow(1, 23, 0, 80, 1, Ed.Active.TopLine, false);
  EXPECT_EQ(ScreenText(2, 1, 3), "two");
  EXPECT_EQ(ScreenRow(3), std::string(80, ' '));
  EXPECT_EQ(ScreenRow(23), std::string(80, ' '));
  EXPECT_EQ(Colours(23), Rep('T', 80));
  EXPECT_EQ(CellChar(1, 24), 0);  // rows below the window untouched
  // A window without a file is all blank.
  PaintWindow(1, 5, 0, 80, 1, nullptr, false);
  EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
}

// Block columns are text columns, both ends included, while the expected strings count screen
// columns. With leftCol 4, a block over columns 3 to 5 shows only its columns 4 and 5, in cells 1
// and 2.
struct BlockCase {
  const char* name;
  int startLine, startCol, endLine, endCol;
  int leftCol;
  // Expected colours of rows 1..3, columns 1..12.
  const char* row1;
  const char* row2;
  const char* row3;
};

TEST_F(PaintTest, BlockHighlight) {
  ASSERT_NE(Settings.TextColor, Settings.BlockColor);  // the cases tell them apart by colour
  // A line that the block ends on is coloured no further than its own characters: end column 30 on
  // "123456789" stops at cell 9. A line that the block runs on from is coloured to the window's
  // edge.
  const BlockCase cases[] = {
      {"one line, columns 3..5", 1, 3, 1, 5, 1, "TTBBBTTTTTTT", "TTTTTTTTTTTT", "TTTTTTTTTTTT"},
      {"one line, end before start", 1, 3, 1, 2, 1, "TTTTTTTTTTTT", "TTTTTTTTTTTT", "TTTTTTTTTTTT"},
      {"one line, end past the text", 2, 2, 2, 30, 1, "TTTTTTTTTTTT", "TBBBBBBBBTTT", "TTTTTTTTTTTT"},
      {"one line, scrolled into it", 1, 3, 1, 5, 4, "BBTTTTTTTTTT", "TTTTTTTTTTTT", "TTTTTTTTTTTT"},
      {"one line, scrolled past it", 1, 3, 1, 5, 6, "TTTTTTTTTTTT", "TTTTTTTTTTTT", "TTTTTTTTTTTT"},
      {"three lines, 1/5 .. 3/4", 1, 5, 3, 4, 1, "TTTTBBBBBBBB", "BBBBBBBBBBBB", "BBBBTTTTTTTT"},
      {"three lines, end column 0", 1, 5, 3, 0, 1, "TTTTBBBBBBBB", "BBBBBBBBBBBB", "TTTTTTTTTTTT"},
      {"two lines, scrolled right", 1, 5, 2, 6, 4, "TBBBBBBBBBBB", "BBBTTTTTTTTT", "TTTTTTTTTTTT"},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // MakeText clears the chain's pointers without freeing the records, so the last case's lines
    // must be given back first.
    FreeActiveText();
    HeadlessStart();
    MakeText({"abcdefgh", "123456789", "ABCDEFGHIJ"});
    // The mark holds pointers to line records, so it is set anew for the chain just built.
    Mark(c.startLine, c.startCol, c.endLine, c.endCol);
    PaintWindow(1, 3, 0, 80, c.leftCol, Ed.Active.TopLine, true);
    EXPECT_EQ(Colours(1, 1, 12), c.row1);
    EXPECT_EQ(Colours(2, 1, 12), c.row2);
    EXPECT_EQ(Colours(3, 1, 12), c.row3);
  }
}

TEST_F(PaintTest, BlockRunsToTheWindowEdgeOnItsFirstAndMiddleLines) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 12; ++i) lines.push_back(i == 11 ? "" : "line " + std::to_string(i));
  MakeText(lines);
  Mark(10, 5, 12, 4);
  Ed.Active.TopLine = LineNo(10);
  PaintWindow(1, 3, 0, 80, 1, Ed.Active.TopLine, true);
  EXPECT_EQ(Colours(1), Rep('T', 4) + Rep('B', 76));
  EXPECT_EQ(Colours(2), Rep('B', 80));  // an empty line inside the block
  EXPECT_EQ(ScreenRow(2), std::string(80, ' '));
  EXPECT_EQ(Colours(3), Rep('B', 4) + Rep('T', 76));
  EXPECT_EQ(ScreenText(3, 1, 7), "line 12");
  // Without showBlock nothing is highlighted.
  PaintWindow(1, 3, 0, 80, 1, Ed.Active.TopLine, false);
  EXPECT_EQ(Colours(2), Rep('T', 80));
}

// End column 10 lies past "ab", so just its two characters are coloured.
TEST_F(PaintTest, BlockEndShorterThanItsColumnHighlightsOnlyItsCharacters) {
  MakeText({"first", "ab"});
  Mark(1, 1, 2, 10);
  PaintWindow(1, 2, 0, 80, 1, Ed.Active.TopLine, true);
  EXPECT_EQ(Colours(2, 1, 4), "BBTT");
}

TEST_F(PaintTest, GivesWayToAWaitingPagingKey) {
  MakeText({"one", "two", "three"});
  for (int r = 1; r <= 3; ++r) FASTDISPLAY(1, r, 0x47, "xxxxx");
  QueueKey(Key::PgDn);
  PaintWindow(1, 3, 0, 80, 1, Ed.Active.TopLine, false);
  EXPECT_EQ(ScreenText(1, 1, 5), "xxxxx");
  EXPECT_EQ(ScreenText(3, 1, 5), "xxxxx");
  EXPECT_EQ(ReadKey(), Key::PgDn);  // the key is left for the paging command
  QueueKey(Key::PgUp);
  PaintWindow(1, 3, 0, 80, 1, Ed.Active.TopLine, false);
  EXPECT_EQ(ScreenText(1, 1, 5), "xxxxx");
  // Takes PgUp out of the queue, or it would still be waiting ahead of Down and stop the next
  // paint.
  ReadKey();
  // Other keys do not stop it.
  QueueKey(Key::Down);
  PaintWindow(1, 3, 0, 80, 1, Ed.Active.TopLine, false);
  EXPECT_EQ(ScreenText(3, 1, 5), "three");
}

// The number stands at the left of a field of exactly four characters: 7 is padded with three
// blanks, and 12345 keeps its first four digits, so the text after it on the row never shifts.
TEST_F(PaintTest, NumberField4) {
  const struct {
    int n;
    const char* text;
  } cases[] = {{7, "7   "}, {0, "0   "}, {1234, "1234"}, {12345, "1234"}, {250, "250 "}};
  for (const auto& c : cases) EXPECT_EQ(NumberField4(c.n), c.text) << c.n;
}

// Arrows stand on rows 4, 8, 12, 16 and 20. Only the cursor moves between the two draws, from
// column 10 to column 50, so its side of column 40 decides between 27 and 26.
TEST_F(PaintTest, VerticalDividerPointsAtTheActiveWindow) {
  Ed.ScreenMode = Mode::Vertical;
  Ed.SplitCol = 40;
  GotoXY(10, 5);
  DrawDivider();
  for (int r = 1; r <= 23; ++r) {
    EXPECT_EQ(CellChar(40, r), r % 4 == 0 ? 27 : 0xBA) << r;
    EXPECT_EQ(CellAttr(40, r), Settings.ControlColor);
  }
  EXPECT_EQ(CellChar(40, 24), 0);
  GotoXY(50, 5);
  DrawDivider();
  EXPECT_EQ(CellChar(40, 8), 26);
  EXPECT_EQ(CellChar(40, 9), 0xBA);
}

TEST_F(PaintTest, HorizontalDividerIsTheRulerWithArrows) {
  Ed.Ruler = BuildRuler();
  Ed.ScreenMode = Mode::Horizontal;
  Ed.SplitRow = 12;
  GotoXY(1, 3);
  DrawDivider();
  std::string up = " ---\x18--- 10---\x18--- 20";
  EXPECT_EQ(ScreenRow(12).substr(0, up.size()), up);
  EXPECT_EQ(CellAttr(1, 12), Settings.ControlColor);
  // Index 234 is a mark far right of the 80 columns shown (4, 14, 24 and so on), so arrows are
  // written along the whole ruler and not just its visible part.
  EXPECT_EQ(Ed.Ruler[234], '\x18');  // the arrows stay in the ruler
  GotoXY(1, 15);
  Ed.Active.LeftCol = 11;
  DrawDivider();
  EXPECT_EQ(ScreenText(12, 1, 6), "0---\x19-");  // from column 11 on, arrows down
  // Full mode draws nothing.
  Ed.ScreenMode = Mode::Full;
  FASTDISPLAY(1, 12, 7, "unchanged");
  DrawDivider();
  EXPECT_EQ(ScreenText(12, 1, 9), "unchanged");
}

// DrawDivider has not put arrows into this ruler, so its marks are still '+'. Painting rows 1 to
// 11 alone must bring back row 12.
TEST_F(PaintTest, PaintingInHorizontalModeRedrawsTheRuler) {
  Ed.Ruler = BuildRuler();
  Ed.ScreenMode = Mode::Horizontal;
  Ed.SplitRow = 12;
  MakeText({"a"});
  PaintWindow(1, 11, 0, 80, 1, Ed.Active.TopLine, false);
  EXPECT_EQ(ScreenText(12, 1, 11), " ---+--- 10");
}

TEST_F(PaintTest, ShowPositionWritesTheNumbersOnly) {
  std::vector<std::string> lines(30, "x");
  MakeText(lines);
  Ed.Active.TopLine = LineNo(5);
  Ed.Active.CurLine = LineNo(12);
  Ed.Active.LeftCol = 3;
  GotoXY(7, 8);
  FASTDISPLAY(50, 25, 7, std::string(31, '#'));
  // Tos= and Cp= are written with their labels, but the filler at Col=, Row= and columns 79 and 80
  // stays. The row number takes two cells, 77 and 78.
  ShowPosition(Ed.Active);
  // Text column under the cursor: LeftCol + cursor column - WinLeft - 1 = 9.
  EXPECT_EQ(ScreenText(25, 50, 80), "Tos=5   Cp=12  ####9   ####8 ##");
  EXPECT_EQ(CellAttr(54, 25), Settings.ControlColor);
  // With file line numbers the lines ahead of memory count.
  Settings.FileLineNumbers = true;
  Ed.Active.LinesBefore = 1000;
  ShowPosition(Ed.Active);
  // 1000 + 5 and 1000 + 12 fill their four-character fields, so no blank is left before "Cp=".
  EXPECT_EQ(ScreenText(25, 50, 64), "Tos=1005Cp=1012");
}

TEST_F(PaintTest, RepaintCommandRows) {
  MakeText({"text"}, "C:\\DOCS\\NOTES.TXT");
  Ed.Active.InsertStatus = "OvrW";
  FASTDISPLAY(1, 24, 7, std::string(80, '#'));
  FASTDISPLAY(1, 25, 7, std::string(80, '#'));
  Repaint(RepaintArea::Command);
  std::string row24 = "C:\\DOCS\\NOTES.TXT";
  EXPECT_EQ(ScreenRow(24), row24 + std::string(80 - row24.size(), ' '));
  // The key bar's 43 characters and " OvrW " put "Tos=" at column 50, where ShowPosition writes.
  // The numbers stay blank in this repaint.
  EXPECT_EQ(ScreenRow(25), std::string(KeyBarText) + " OvrW Tos=    Cp=    Col=    Row=    ");
  // Row 25 was compared with the constant itself, so the wording needs a check of its own.
  EXPECT_EQ(std::string(KeyBarText), "F1-Help  F4-Quit  F7-Find  F8-Repl  F9-Blck");
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(CellAttr(c, 24), Settings.ControlColor) << c;
    EXPECT_EQ(CellAttr(c, 25), Settings.ControlColor) << c;
  }
  EXPECT_EQ(ScreenRow(1), std::string(80, ' '));  // C leaves the window alone
  // The blanks read above could also be painted ones; code 0 shows that the cell was not written.
  EXPECT_EQ(CellChar(1, 1), 0);

  Ed.LinkWindows = true;
  Repaint(RepaintArea::Both);
  // The link mark takes the last two cells of the row, which ShowPosition leaves alone.
  EXPECT_EQ(ScreenText(25, 79, 80), "Lk");
  EXPECT_EQ(ScreenText(1, 1, 4), "text");
  EXPECT_EQ(Colours(1, 1, 80), Rep('T', 80));

  // Marks both areas, so that the text repaint shows which of them it touches.
  FASTDISPLAY(1, 1, 7, "zzzz");
  FASTDISPLAY(1, 24, 7, "zzzz");
  Repaint(RepaintArea::Text);
  EXPECT_EQ(ScreenText(1, 1, 4), "text");
  EXPECT_EQ(ScreenText(24, 1, 4), "zzzz");
}

TEST_F(PaintTest, RepaintInASplitPaintsBothWindowsAndTheDivider) {
  MakeText({"active"});
  LineRec* other = NewLineRec();
  ASSERT_NE(other, nullptr);
  StoreLineText(other, "other");
  // No Renumber runs on this hand-made chain of one line, so its number is set here; TearDown
  // frees the record through Ed.Other.
  other->number = 1;
  Ed.Other.TopLine = Ed.Other.CurLine = Ed.Other.LastLine = other;
  Ed.ScreenMode = Mode::Vertical;
  Ed.SplitCol = 40;
  // The windows meet at column 40: the active one ends at 39, and the other's left edge of 40
  // makes 41 its first column.
  Ed.Active.Win = WindowGeom{1, 23, 0, 39};
  Ed.Other.Win = WindowGeom{1, 23, 40, 80};
  GotoXY(1, 1);
  Repaint(RepaintArea::Text);
  EXPECT_EQ(ScreenText(1, 1, 6), "active");
  EXPECT_EQ(ScreenText(1, 41, 45), "other");
  // Row 4 is the first arrow row, and the cursor in column 1 makes the arrow point left.
  EXPECT_EQ(CellChar(40, 4), 27);
}

}  // namespace
