// The screen fixture for the pop-up tools: distinct colours for each tool's
// group, pictures of a part of the screen (its glyphs as UTF-8 text, its
// attributes as letters), the check that a tool put the screen and the
// cursor back, and memory that runs short.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/heap.h"
#include "editor/screen/tests/screen_fixture.h"

// Cursor shapes of a colour display, as start and end scan lines.
constexpr int HiddenStart = 8, InsertStart = 7, OverwriteStart = 4, ShapeEnd = 7;

class ToolTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Settings.HelpHi = 0x1E;
    Settings.HelpLo = 0x2A;
    Settings.HelpBorder = 0x4C;
    Settings.AsciiHi = 0x5B;
    Settings.AsciiLo = 0x6D;
    Settings.AsciiBorder = 0x3C;
    Settings.AsciiX = 58;
    Settings.AsciiY = 2;
    SetStandingText("NOTES.TXT");
    UseSpy();
  }
  void TearDown() override {
    ReleaseFiller();
    ScreenTest::TearDown();
  }

  // Columns x1..x2 of rows y1..y2 of a screen, each row as the UTF-8 text of
  // its glyphs.
  static std::vector<std::string> Glyphs(const std::vector<uint8_t>& s, int x1, int y1, int x2, int y2) {
    std::vector<std::string> rows;
    for (int r = y1; r <= y2; ++r) {
      std::string t;
      for (int c = x1; c <= x2; ++c) t += Cp437Glyph(CharIn(s, c, r));
      rows.push_back(t);
    }
    return rows;
  }
  // The same cells' attributes, each as its letter in names ('?' for an
  // attribute that has none).
  static std::vector<std::string> Colours(const std::vector<uint8_t>& s, int x1, int y1, int x2, int y2,
                                          const std::map<uint8_t, char>& names) {
    std::vector<std::string> rows;
    for (int r = y1; r <= y2; ++r) {
      std::string t;
      for (int c = x1; c <= x2; ++c) {
        auto it = names.find(AttrIn(s, c, r));
        t += it == names.end() ? '?' : it->second;
      }
      rows.push_back(t);
    }
    return rows;
  }
  // Every cell outside (x1, y1)-(x2, y2) is the same in both screens.
  static void ExpectSameOutside(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x1, int y1, int x2,
                                int y2) {
    for (int r = 1; r <= ScreenRows; ++r)
      for (int c = 1; c <= ScreenCols; ++c) {
        if (c >= x1 && c <= x2 && r >= y1 && r <= y2) continue;
        ASSERT_EQ(CharIn(a, c, r), CharIn(b, c, r)) << "column " << c << " row " << r;
        ASSERT_EQ(AttrIn(a, c, r), AttrIn(b, c, r)) << "column " << c << " row " << r;
      }
  }

  // The first code on the ASCII table's page shown in a screen, read from
  // the table's first line (its box at column x, row y).
  static int FirstCodeOnTable(const std::vector<uint8_t>& s, int x = 58, int y = 2) {
    return std::stoi(TextIn(s, y + 3, x + 1, x + 3));
  }

  // The editing screen before a tool opens: the pattern, the cursor at
  // (col, row) in the shape of the insert mode. Returns the screen.
  std::vector<uint8_t> EditingScreen(bool insert, int col = 7, int row = 9) {
    FillPattern();
    GotoXY(col, row);
    SetEditCursorShape(insert);
    return Snapshot();
  }
  // The screen is `before` in every cell, the cursor at (col, row) in the
  // shape of the insert mode, and the saved-screen stack empty with its reserve.
  void ExpectPutBack(const std::vector<uint8_t>& before, int col = 7, int row = 9) {
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(WhereX(), col);
    EXPECT_EQ(WhereY(), row);
    EXPECT_EQ(Cursor.startLine, ScreenLayer.EditInsert ? InsertStart : OverwriteStart);
    EXPECT_EQ(Cursor.endLine, ShapeEnd);
    EXPECT_EQ(SaveDepth(), 0);
    EXPECT_TRUE(ScreenReserveHeld());
  }

  // Saves one-cell boxes (column k, row 1 at level k) until the saved-screen
  // stack is `depth` deep, as when a tool opens over other boxes.
  void StackTo(int depth) {
    for (int k = SaveDepth() + 1; k <= depth; ++k) ASSERT_TRUE(SaveScreen(k, 1, k, 1));
  }
  // Restores them until the stack is `depth` deep.
  void UnstackTo(int depth) {
    for (int k = SaveDepth(); k > depth; --k) RestoreScreen(k, 1, k, 1);
  }
};
