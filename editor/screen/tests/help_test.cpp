/*
 * Opens the help pages directly, from menu prompts and from the main loop, and compares the cells
 * on the screen with pictures of glyphs and colours. PageCases is the one reference table; tests
 * reach it whole or through Case. The usual course is that EditingScreen returns the screen to
 * compare with, HeadlessKeys queues the keys before the page opens, Spy holds the screens seen at
 * key waits and delays, and ExpectPutBack compares the end state. Spy goes on collecting from call
 * to call, so a test that counts waits in a loop first assigns a fresh WaitSpy.
 */
#include "editor/screen/help.h"

#include "editor/core/commands.h"
#include "editor/core/paint.h"
#include "editor/screen/tests/tools_fixture.h"

namespace {

// ---------------------------------------------------------------- the pages

// A page as it stands while it waits for its key: its box, the glyphs of the
// box's cells, and their colours (H bright text, L normal text, B frame,
// 0 black).
struct PageCase {
  // The number is cast to HelpPage for ShowHelp, and Case finds a row by it, so the rows must
  // stand in the order 1, 2, 3 and so on without a gap.
  int page;
  // Corners are counted from 1 and both belong to the box: page 2 with 9, 6, 64, 21 covers 64 - 9
  // + 1 = 56 columns and 21 - 6 + 1 = 16 rows, so it needs 16 strings in either picture.
  int x1, y1, x2, y2;
  // One UTF-8 string for each box row. A frame glyph takes three bytes, so the length of a string
  // in bytes is not its width in columns.
  std::vector<std::string> glyphs;
  // One ASCII letter for each cell, so a position in the string is a position in the box: on page
  // 2 the row "BLHHHHHHLL..." has its frame in screen column 9, a normal blank in 10 and bright
  // cells in 11 to 16.
  std::vector<std::string> colours;
};

// The table is built at the first call and kept for the rest of the run, so the references handed
// out here and by Case stay valid.
const std::vector<PageCase>& PageCases() {
  // Page 1 is the odd one: its outer frame ends on row 24, but the prompt box, columns 24 to 56,
  // hangs down to row 25. The picture therefore has 25 rows, and the cells beside the prompt box
  // in the last row are blanks in attribute 0, the only place where the letter 0 is used.
  static const std::vector<PageCase> cases = {
    {1, 1, 1, 80, 25,
     {
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║                                                                              ║",
      "║                          R I X   T E X T   E D I T O R                       ║",
      "║                                                                              ║",
      "║══════════════════════════════════════════════════════════════════════════════║",
      "║          F1 -- Help                         F2 -- Load a file                ║",
      "║          F3 -- Save file                    F4 -- Quit                       ║",
      "║          F5 -- Load/toggle secondary file   F6 -- Edit screen modes (F1-Help)║",
      "║          F7 -- Find string (F1-Help)        F8 -- Replace string (F1-Help)   ║",
      "║          F9 -- Block Functions (F1-Help)    F10 -- Execute DOS commands      ║",
      "║          ^PgUp -- Top of file               ^PgDn -- Bottom of file          ║",
      "║          ^Home -- Top of screen             ^End -- Bottom of screen         ║",
      "║          ^P -- Print current file           ^C -- Change path/dir            ║",
      "║          ^D -- Display directory            ^G -- Goto % or line number      ║",
      "║          ^F1 -- ASCII table                 ^F2 -- Delete Line               ║",
      "║          ^F3 -- File Compare                ^F7 -- Byte Editor (F1-Help)     ║",
      "║          ^F8 -- Calculator                  Enter -- New Line                ║",
      "║          ^Z -- Undo                         ^R -- Redo                       ║",
      "║       Control keys:                                                          ║",
      "║            Line up/down                 Page up/down                         ║",
      "║            Home-Start of line           End-End of line                      ║",
      "║            Isrt/del character           Move cursor right/left               ║",
      "║                      ╔═══════════════════════════════╗           Release 2.4 ║",
      "╚══════════════════════║ Press any key to continue...  ║═══════════════════════╝",
      "                       ╚═══════════════════════════════╝                        "
     },
     {
      "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "BLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLHHHHHHHHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBLLLLLLLLLLLLLLLLLLLLLLLB",
      "BBBBBBBBBBBBBBBBBBBBBBBBHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHBBBBBBBBBBBBBBBBBBBBBBBBB",
      "00000000000000000000000BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB000000000000000000000000"
     }},
    {2, 9, 6, 64, 21,
     {
      "╔═══════════[ FIND/REPLACE HELP - OPTIONS ]════════════╗",
      "║                                                      ║",
      "║ F7:  F -- Find first occurance of string             ║",
      "║      N -- Find next                                  ║",
      "║      P -- Find prior                                 ║",
      "║ F8:  R -- Replace first occurance of string          ║",
      "║      N -- Replace next                               ║",
      "║      P -- Replace prior                              ║",
      "║                                                      ║",
      "║             Options:                                 ║",
      "║               C -- Observe upper/lower case          ║",
      "║               A -- Replace all occurances            ║",
      "║               P -- Prompt before replacing           ║",
      "║               G -- Global-start at beginning of file ║",
      "║                                                      ║",
      "╚═══════════[ Press any key to continue... ]═══════════╝"
     },
     {
      "BBBBBBBBBBBBHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHBBBBBBBBBBBBB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BBBBBBBBBBBBHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHBBBBBBBBBBBB"
     }},
    {3, 16, 6, 59, 16,
     {
      "╔═══════════[ BLOCK FUNCTIONS ]════════════╗",
      "║                                          ║",
      "║ F9 S -- Mark Start of Block              ║",
      "║ F9 E -- Mark End of Block                ║",
      "║ F9 C -- Copy Block to Cursor Position    ║",
      "║ F9 M -- Move Block to Cursor Position    ║",
      "║ F9 D -- Delete a Block                   ║",
      "║ F9 P -- Print a Block                    ║",
      "║ F9←→ -- Shift a Block                    ║",
      "║                                          ║",
      "╚═════[ Press any key to continue... ]═════╝"
     },
     {
      "BBBBBBBBBBBBHHHHHHHHHHHHHHHHHHHBBBBBBBBBBBBB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BBBBBBHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHBBBBBB"
     }},
    {4, 18, 3, 57, 17,
     {
      "╔═══════[ EDIT MODE FUNCTIONS ]════════╗",
      "║                                      ║",
      "║ F6 F -- Full screen edit             ║",
      "║ F6 H -- Horizontal split screen edit ║",
      "║ F6 V -- Vertical split screen edit   ║",
      "║                                      ║",
      "║ Cursor position sets demark line     ║",
      "║                                      ║",
      "║ To adjust demark lines:              ║",
      "║       Horiz. mode:  Up    -- ^F5     ║",
      "║                     Dn    -- ^F6     ║",
      "║       Vert. mode    Left  -- ^F5     ║",
      "║                     Right -- ^F6     ║",
      "║                                      ║",
      "╚═══[ Press any key to continue... ]═══╝"
     },
     {
      "BBBBBBBBHHHHHHHHHHHHHHHHHHHHHHHBBBBBBBBB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLHHHLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BBBBHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHBBBB"
     }},
    {5, 13, 7, 62, 21,
     {
      "╔═══════════[ BYTE EDITOR FUNCTIONS ]════════════╗",
      "║                                                ║",
      "║ F1   -- Help Screen                            ║",
      "║ F2   -- ASCII Table                            ║",
      "║ F3   -- Toggle Edit Mode: (ASCII/Hex/Draw)     ║",
      "║                ASCII Mode: Enter ASCII Values  ║",
      "║                HEX Mode: Enter Hex Values      ║",
      "║                Draw Mode: Draw with arrow keys ║",
      "║ F4   -- Toggle Chsracter set for Draw mode     ║",
      "║ F5   -- Calculator                             ║",
      "║ F6   -- Raise/lower pen in Draw mode           ║",
      "║ ESC  -- ESC to exit Byte Editor                ║",
      "║ ENTER-- ENTER makes changes                    ║",
      "║                                                ║",
      "╚════════[ Press any key to continue... ]════════╝"
     },
     {
      "BBBBBBBBBBBBHHHHHHHHHHHHHHHHHHHHHHHHHBBBBBBBBBBBBB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BBBBBBBBBHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHBBBBBBBBB"
     }},
    {6, 18, 6, 57, 14,
     {
      "╔══════[ MISCELLANEOUS FUNCTIONS ]═════╗",
      "║                                      ║",
      "║ AltA D -- Delete column at cursor    ║",
      "║ AltA U -- Change file to Upper case  ║",
      "║ AltA L -- Change file to Lower case  ║",
      "║ AltA S -- Delete trailing text spaces║",
      "║        --                            ║",
      "║        --                            ║",
      "╚═══[ Press any key to continue... ]═══╝"
     },
     {
      "BBBBBBBHHHHHHHHHHHHHHHHHHHHHHHHHHHBBBBBB",
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHHHHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BLHHLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLB",
      "BBBBHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHBBBB"
     }},
  };
  return cases;
}

class HelpTest : public ToolTest {
 protected:
  // Turns attributes into the letters of the colour pictures. A map holds one entry for an
  // attribute, so the three settings must differ from each other and from 0; two equal ones would
  // share a letter and a wrongly coloured cell could pass.
  std::map<uint8_t, char> HelpColours() const {
    return {{Settings.HelpHi, 'H'}, {Settings.HelpLo, 'L'}, {Settings.HelpBorder, 'B'}, {0, '0'}};
  }
  // Page 1 is at index 0. The index is not checked, so page must be 1 to 6.
  static const PageCase& Case(int page) { return PageCases()[static_cast<size_t>(page - 1)]; }
};

TEST_F(HelpTest, EachPageShowsItsTextsInItsColoursAndPutsTheScreenBack) {
  for (const PageCase& c : PageCases()) {
    SCOPED_TRACE(testing::Message() << "page " << c.page);
    // Without a fresh spy the second page would find the first page's wait still recorded, and the
    // count of exactly one below would fail.
    Spy = WaitSpy{};
    // Odd pages open over a screen in overwrite mode and even ones in insert mode, so putting back
    // the cursor is tried with both shapes.
    auto before = EditingScreen(c.page % 2 == 0);
    HeadlessKeys({Key::Esc});
    ShowHelp(static_cast<HelpPage>(c.page));
    ASSERT_EQ(Spy.atKeyWait.size(), 1u);
    const auto& shown = Spy.atKeyWait[0];
    EXPECT_EQ(Glyphs(shown, c.x1, c.y1, c.x2, c.y2), c.glyphs);
    EXPECT_EQ(Colours(shown, c.x1, c.y1, c.x2, c.y2, HelpColours()), c.colours);
    // The pictures cover the box alone; this comparison covers the rest of the screen, so a page
    // that writes a cell too far is noticed.
    ExpectSameOutside(shown, before, c.x1, c.y1, c.x2, c.y2);
    // A cursor state is recorded along with each screen, so index 0 on the next line belongs to
    // the same moment as the picture just compared.
    EXPECT_EQ(Spy.atKeyWait.size(), Spy.cursorAtKeyWait.size());
    EXPECT_EQ(Spy.cursorAtKeyWait[0].startLine, HiddenStart);
    // The single Esc has been used up: the page waits for its key itself and does not leave it for
    // the caller.
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    ExpectPutBack(before);
  }
}

TEST_F(HelpTest, AnyKeyClosesAPageAndHasNoOtherEffect) {
  // Beside plain keys the list has some that are commands in the editor, such as F1, F10 and
  // Ctrl-F1; on a page they must do no more than close it.
  const KeyCode keys[] = {Key::Esc, Key::F1, Key::F10, 'a', Key::Enter, Key::Down, Key::CtrlF1, Key::AltA, 255};
  bool insert = true;
  for (KeyCode k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << k);
    // Flipped before use, so the first key runs in overwrite mode, the second in insert mode, and
    // so on in turn.
    insert = !insert;
    auto before = EditingScreen(insert, 33, 12);
    // The z is a marker behind the closing key. One key left, and that key being z, shows that the
    // page took exactly one; reading it also empties the queue for the next round.
    HeadlessKeys({k, 'z'});
    ShowHelp(HelpPage::Blocks);
    ExpectPutBack(before, 33, 12);
    EXPECT_EQ(HeadlessKeysLeft(), 1);
    EXPECT_EQ(ReadKey(), 'z');
    EXPECT_EQ(ScreenLayer.EditInsert, insert);
  }
}

TEST_F(HelpTest, APageNumberOutsideOneToSixShowsNothingAndReadsNoKey) {
  // 0 and 7 are the direct neighbours of the valid range 1 to 6; the others lie further out on
  // either side.
  for (int page : {0, 7, -1, 315}) {
    auto before = EditingScreen(true);
    HeadlessKeys({'z'});
    ShowHelp(static_cast<HelpPage>(page));
    ExpectPutBack(before);
    // The z comes back at once because no page was there to take it. Had a page opened, it would
    // have closed on this key and left the queue empty.
    EXPECT_EQ(ReadKey(), 'z');
  }
  // Spy is not renewed in the loop, so this one check speaks for all four numbers: a wrong number
  // is passed over silently, without the pause that goes with a refusal message.
  EXPECT_TRUE(Spy.atDelay.empty());
}

// With exploding boxes, a frame grows from the box's centre in 15 ms steps;
// the page then stands exactly as without the animation.
TEST_F(HelpTest, PagesExplodeFromTheirBoxsCentre) {
  // The figures follow from the box. Page 2 has rows 6 to 21: the centre is (6 + 21) / 2 = 13, the
  // first frame spans 12 to 14, and half the height, 15 / 2 = 7, is the number of steps. Its
  // columns 9 to 64 have the centre 36 and half the width 27; 27 / 7 = 3 columns a step gives 33
  // to 39. A page whose box changes needs its row here worked out again.
  struct {
    int page;
    int l, t, r, b;  // the first step's frame
    size_t steps;
  } cases[] = {
      {1, 37, 12, 43, 14, 12}, {2, 33, 12, 39, 14, 7}, {3, 33, 10, 41, 12, 5},
      {4, 35, 9, 39, 11, 7},   {5, 34, 13, 40, 15, 7}, {6, 33, 9, 41, 11, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page);
    // The plain run comes first and supplies the finished page that the animated run has to arrive
    // at.
    Settings.ExplodeFrames = false;
    Spy = WaitSpy{};
    auto before = EditingScreen(true);
    HeadlessKeys({Key::Esc});
    ShowHelp(static_cast<HelpPage>(c.page));
    // This must be a copy: Spy is replaced before the second run, and a reference into its vector
    // would be left dangling.
    const auto still = Spy.atKeyWait.at(0);

    Settings.ExplodeFrames = true;
    // The delays are counted from here, so only the animated run contributes to the number of
    // steps.
    Spy = WaitSpy{};
    HeadlessKeys({Key::Esc});
    ShowHelp(static_cast<HelpPage>(c.page));
    ASSERT_EQ(Spy.atDelay.size(), c.steps);
    for (int ms : Spy.delayMs) EXPECT_EQ(ms, 15);
    // Taken during the first delay, when only the smallest frame is on the screen: double-line
    // corners in the border colour around cells already blanked in the normal text colour.
    const auto& first = Spy.atDelay[0];
    EXPECT_EQ(CharIn(first, c.l, c.t), 0xC9);
    EXPECT_EQ(CharIn(first, c.r, c.t), 0xBB);
    EXPECT_EQ(CharIn(first, c.l, c.b), 0xC8);
    EXPECT_EQ(CharIn(first, c.r, c.b), 0xBC);
    EXPECT_EQ(AttrIn(first, c.l, c.t), Settings.HelpBorder);
    EXPECT_EQ(CharIn(first, c.l + 1, c.t + 1), ' ');
    EXPECT_EQ(AttrIn(first, c.l + 1, c.t + 1), Settings.HelpLo);
    // The first step may touch nothing beyond its own small frame. Clearing the whole box in
    // advance would show up here.
    ExpectSameOutside(first, before, c.l, c.t, c.r, c.b);
    // The last step need not land on the box's edges: page 2 reaches 36 - 7 * 3 = 15 on the left,
    // while the box begins at 9. Equality with the plain run shows that the full page is drawn
    // afterwards.
    EXPECT_EQ(Spy.atKeyWait.at(0), still);
    ExpectPutBack(before);
  }
}

// ---------------------------------------------------------------- refusals

TEST_F(HelpTest, AFullSaveStackShowsNoPageAndLeavesTheKey) {
  auto before = EditingScreen(false);
  // Three saved screens fill the stack. The macro is needed because a fatal failure inside a
  // helper ends only the helper; without it the test would go on with a stack that is not full.
  ASSERT_NO_FATAL_FAILURE(StackTo(3));
  HeadlessKeys({'z'});
  ShowHelp(HelpPage::Keys);
  // The refused save must not count: a depth other than 3 would leave saves and restores out of
  // step.
  EXPECT_EQ(SaveDepth(), 3);
  // The one delay is the pause during which the refusal stands in row 24, so the message is read
  // from the screen taken then and not from the final one.
  ASSERT_EQ(Spy.atDelay.size(), 1u);
  EXPECT_EQ(TextIn(Spy.atDelay[0], 24, 1, 32), " Max screen save depth reached! ");
  EXPECT_TRUE(Spy.atKeyWait.empty());
  // The z is still queued, so a key typed for a page that never opened goes to whatever reads
  // next.
  EXPECT_EQ(HeadlessKeysLeft(), 1);
  // Only the message row changed: it holds the standing text again.
  ExpectSameOutside(Snapshot(), before, 1, 24, 80, 24);
  EXPECT_EQ(ScreenText(24, 1, 10), "NOTES.TXT ");
  EXPECT_EQ(Cursor.startLine, OverwriteStart);
  UnstackTo(0);
}

TEST_F(HelpTest, NoMemoryForThePageShowsNoPage) {
  auto before = EditingScreen(true);
  // The order matters: this save uses up the reserve, so that the page's own save has to come from
  // the heap. With the reserve still held the page would open even in a full heap, as the next
  // test shows.
  ASSERT_NO_FATAL_FAILURE(StackTo(1));  // the reserve is given up
  ASSERT_NO_FATAL_FAILURE(LeaveFree(1000));
  HeadlessKeys({'z'});
  // The size is 56 columns by 16 rows by 2 bytes, a character and an attribute for each cell. That
  // is more than the 1000 bytes left free, so the save fails although the stack still has room.
  ShowHelp(HelpPage::FindReplace);  // 1792 bytes
  // Still the one screen saved by the test itself; the failed save has added nothing.
  EXPECT_EQ(SaveDepth(), 1);
  ASSERT_EQ(Spy.atDelay.size(), 1u);
  EXPECT_EQ(TextIn(Spy.atDelay[0], 24, 1, 24), " No Memory for Screens! ");
  EXPECT_EQ(HeadlessKeysLeft(), 1);
  ExpectSameOutside(Snapshot(), before, 1, 24, 80, 24);
  UnstackTo(0);
}

// The screen reserve keeps room for page 1 however full the heap is.
TEST_F(HelpTest, TheWholeScreenPageOpensWithTheHeapFull) {
  auto before = EditingScreen(true);
  // Nothing is saved beforehand here, so the reserve is still held while the heap has no byte
  // free. Page 1 needs the most of all pages, 80 * 25 * 2 = 4000 bytes, so room for it is room for
  // any of them.
  ASSERT_NO_FATAL_FAILURE(LeaveFree(0));
  HeadlessKeys({Key::Esc});
  ShowHelp(HelpPage::Keys);
  ASSERT_EQ(Spy.atKeyWait.size(), 1u);
  EXPECT_EQ(Glyphs(Spy.atKeyWait[0], 1, 1, 80, 25), Case(1).glyphs);
  ExpectPutBack(before);
}

// ---------------------------------------------------------------- F1 in the editor

struct MenuCase {
  KeyCode menu;
  // Exactly 28 characters, the length of the Alt-A prompt. The shorter prompts are filled up with
  // blanks, so the comparison also proves that nothing of the standing text shows behind them.
  std::string prompt;
  // Its value is the page number, which the test uses to find the picture. F7 and F8 share one
  // page.
  HelpPage page;
};

TEST_F(HelpTest, F1AtAMenuPromptShowsItsPageAndAsksAgain) {
  const MenuCase cases[] = {
      {Key::F6, "Option (F,H,V,F1):          ", HelpPage::ScreenModes},
      {Key::F7, "Option (F,N,P,F1):          ", HelpPage::FindReplace},
      {Key::F8, "Option (R,N,P,F1):          ", HelpPage::FindReplace},
      {Key::F9, "Option (S,E,C,M,D,P,F1):    ", HelpPage::Blocks},
      {Key::AltA, "Misc functions (D,U,L,S,F1):", HelpPage::Misc},
  };
  // Made once, outside the loop, so any change that one of the menus made to the text would still
  // be there to fail the check in that round.
  MakeText({"alpha", "beta"}, "NOTES.TXT");
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.prompt);
    // Window, standing text and cursor are set anew for each menu, so that the snapshot taken next
    // does not depend on what the menu before it left.
    PaintActiveWindow();
    ShowStandingText();
    GotoXY(3, 2);
    auto before = Snapshot();
    Spy = WaitSpy{};
    // F1, a key to close the page, F1 again, a key, then Esc ends the menu.
    HeadlessKeys({Key::F1, 'x', Key::F1, Key::F1, Key::Esc});
    PerformCommand(c.menu);
    const PageCase& p = Case(static_cast<int>(c.page));
    // The first five waits are the menu's key reads (Alt-A's repaint polls after them).
    ASSERT_GE(Spy.atKeyWait.size(), 5u);
    // Waits 0, 2 and 4 are the prompt and 1 and 3 the page: F1 opens it, x closes it, F1 opens it
    // again, the next F1 only closes it, and Esc ends the menu. The prompt must return each time
    // with the rest of the screen as it was before the menu.
    for (size_t i : {0u, 2u, 4u}) {
      EXPECT_EQ(TextIn(Spy.atKeyWait[i], 24, 1, 28), c.prompt) << i;
      ExpectSameOutside(Spy.atKeyWait[i], before, 1, 24, 80, 24);
    }
    for (size_t i : {1u, 3u}) EXPECT_EQ(Glyphs(Spy.atKeyWait[i], p.x1, p.y1, p.x2, p.y2), p.glyphs) << i;
    // All five keys are used up, so neither the x nor the second closing F1 was passed on to the
    // menu or the editor.
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(ScreenText(24, 1, 10), "NOTES.TXT ");
    ExpectSameOutside(Snapshot(), before, 1, 24, 80, 24);
    // The cursor is back at the place set before the menu, although prompt and page have both been
    // on the screen since.
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 2);
  }
}

TEST_F(HelpTest, F1InTheEditingScreenShowsTheKeySummary) {
  MakeText({"alpha"});
  PaintActiveWindow();
  ShowPosition(Ed.Active);
  auto before = Snapshot();
  // Both keys are queued before the single step, because the page opens and waits inside it: F1
  // goes to the main loop and PgDn to the page.
  HeadlessKeys({Key::F1, Key::PgDn});
  MainLoopStep();
  ASSERT_GE(Spy.atKeyWait.size(), 2u);
  // The last wait is the page's own; the waits before it belong to the main loop, and since their
  // number is not fixed the picture is taken from the end.
  EXPECT_EQ(Glyphs(Spy.atKeyWait.back(), 1, 1, 80, 25), Case(1).glyphs);
  EXPECT_EQ(HeadlessKeysLeft(), 0);
  // The key that closed the page did not page the text; the clock may have
  // written its part of row 24.
  ExpectSameOutside(Snapshot(), before, 63, 24, 80, 24);
  EXPECT_EQ(Ed.Active.CurLine, Ed.Active.TopLine);
}

}  // namespace
