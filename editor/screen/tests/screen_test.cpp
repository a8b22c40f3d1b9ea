/*
 * Checks the screen layer cell by cell: the message row, scrolled windows, sounds, the
 * saved-screen stack, the warning box, opening frames, the cursor and number texts. Most tests lay
 * down a pattern, take a snapshot, run one operation and compare both what changed and what had to
 * stay. What is gone again when a call returns is read from Spy, which records only after UseSpy
 * has been called. Tests that loop over boxes start the headless machine and Spy afresh for each
 * case, since SetUp runs once per test. Heap figures are exact byte counts, so the order of saves,
 * fills and releases matters.
 */
#include "editor/screen/screen.h"

#include "common/heap.h"
#include "editor/screen/tests/screen_fixture.h"

namespace {

// ---------------------------------------------------------------- fields and messages

struct FieldCase {
  // Text column and the clear argument as handed to WriteField; of the values tried here, only 1
  // blanks.
  int col, clear;
  int blankTo;  // last blanked column, 0 for none
};

TEST_F(ScreenTest, WriteFieldBlanksFromColumnToColumn64Only) {
  // Column 63 is the last that blanks: its two letters already end at 64, so nothing is left to
  // clear. From 64 on the text runs past the field and no cell beyond it changes. A clear of 2
  // acts like 0, so the argument is not a plain true or false.
  const FieldCase cases[] = {{10, 1, 64}, {1, 1, 64}, {63, 1, 64}, {64, 1, 0}, {70, 1, 0}, {10, 0, 0}, {10, 2, 0}};
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "col " << c.col << " clear " << c.clear);
    FillPattern();
    auto before = Snapshot();
    WriteField(c.col, 5, c.clear, 0x2A, "XY");
    EXPECT_EQ(ScreenText(5, c.col, c.col + 1), "XY");
    EXPECT_EQ(CellAttr(c.col, 5), 0x2A);
    for (int col = 1; col <= 80; ++col) {
      // The two text cells were checked above; the loop covers the other 78 columns of the row.
      if (col == c.col || col == c.col + 1) continue;
      bool blanked = c.blankTo && col >= c.col && col <= c.blankTo;
      if (blanked) {
        ASSERT_EQ(CellChar(col, 5), ' ') << col;
        ASSERT_EQ(CellAttr(col, 5), 0x2A) << col;
      } else {
        ASSERT_EQ(CellChar(col, 5), CharIn(before, col, 5)) << col;
        ASSERT_EQ(CellAttr(col, 5), AttrIn(before, col, 5)) << col;
      }
    }
    EXPECT_EQ(ScreenRow(4), TextIn(before, 4, 1, 80));
    EXPECT_EQ(ScreenRow(6), TextIn(before, 6, 1, 80));
  }
}

// A file name too long for the message row's 62 columns before the clock is
// shortened at its start, from a component's beginning where one is near.
TEST(MessageRowName, LongNamesAreShortenedAtTheirStart) {
  const std::string d20 = "\\" + std::string(19, 'D');  // "\DDD..." 20 characters
  // 2 for the drive, 20 + 20 for the directories, 9 for the name and 11 for the filler make
  // exactly 62, the longest name shown whole.
  const std::string fits = "C:" + d20 + d20 + "\\NAME.TXT" + std::string(11, 'X');  // 62
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"NOTES.TXT", "NOTES.TXT"},
      {fits, fits},
      {"C:\\TOP" + d20 + d20 + d20 + "\\NAME.TXT", "..." + d20 + d20 + "\\NAME.TXT"},
      {"C:\\" + std::string(70, 'N') + ".TXT", "..." + std::string(55, 'N') + ".TXT"},
  };
  ASSERT_EQ(fits.size(), 62u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // After the three dots 59 columns remain. The TOP path has 75 characters; its last 59 begin
    // inside the first D directory, so the cut moves on to the next backslash and 3 + 49 = 52 are
    // shown. The N name has no backslash in reach and is cut hard: 3 + 55 + 4 = 62.
    const std::string shown = MessageRowName(c.name);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(shown.size(), static_cast<size_t>(MessageRowNameCols));
  }
}

// A UTF-8 name takes a cell a character: shortened only when its characters
// pass the 62 columns, and then from a character's start.
TEST(MessageRowName, UTF8NamesAreCountedInCharacters) {
  std::string e60;
  // Each of these letters is two bytes, so the expected texts below drop 2 * n bytes to lose n
  // characters. With 63 characters one letter goes (3 + 59 = 62); with 65, three go (3 + 57 + 2 =
  // 62).
  for (int i = 0; i < 60; ++i) e60 += "é";
  const struct {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"62 characters fit", "C:" + e60, "C:" + e60},
      {"63 are shortened to 62", "C:\\" + e60, "..." + e60.substr(2 * 1)},
      {"no separator near: cut at a character", "C:\\" + e60 + "€€", "..." + e60.substr(2 * 3) + "€€"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = MessageRowName(c.name);
    EXPECT_EQ(shown, c.shown);
    // Measured in cells, not bytes: a cut inside a character or a limit counted in bytes would
    // miss this number.
    EXPECT_EQ(Utf8Cells(shown), std::min<size_t>(Utf8Cells(c.name), MessageRowNameCols));
  }
}

// The message row shows a UTF-8 name's characters, also those the PC has
// only look-alikes of.
TEST_F(ScreenTest, TheStandingTextShowsAUtf8NamesOwnCharacters) {
  SetStandingText("C:\\TMP\\ωμέγα_β.TXT");
  ShowStandingText();
  // The length is taken in bytes from the same literal, because its Greek letters need more than
  // one byte each. The closing blank shows that the name ends there.
  EXPECT_EQ(ScreenRowUtf8(24).substr(0, std::string("C:\\TMP\\ωμέγα_β.TXT ").size()), "C:\\TMP\\ωμέγα_β.TXT ");
}

TEST_F(ScreenTest, ScrollWindowMovesRowsAndBlanksTheOpenedOnes) {
  FillPattern();
  auto before = Snapshot();
  // A count of -1 moves rows 3 to 6 down by one: row 3 opens blank, old row 3 lands on row 4, and
  // old row 6 is lost. Columns 5 to 20 make the 16 blanks expected.
  ScrollWindow(5, 3, 20, 6, -1, 0x17);
  EXPECT_EQ(ScreenText(3, 5, 20), std::string(16, ' '));
  EXPECT_EQ(CellAttr(5, 3), 0x17);
  for (int r = 4; r <= 6; ++r) EXPECT_EQ(ScreenText(r, 5, 20), TextIn(before, r - 1, 5, 20));
  EXPECT_EQ(ScreenText(7, 5, 20), TextIn(before, 7, 5, 20));
  EXPECT_EQ(ScreenText(4, 1, 4), TextIn(before, 4, 1, 4));

  // A count of 0 moves nothing and blanks the whole window in the given attribute.
  ScrollWindow(5, 3, 20, 6, 0, 0x71);
  for (int r = 3; r <= 6; ++r) EXPECT_EQ(ScreenText(r, 5, 20), std::string(16, ' '));
  EXPECT_EQ(CellAttr(20, 6), 0x71);
}

TEST_F(ScreenTest, BeepSoundsTwoTones) {
  Beep(2000);
  // Tones are listed as frequency/milliseconds. The pair counts as one beep and takes 80 + 40 =
  // 120 ms, which the message test below relies on.
  EXPECT_EQ(HeadlessTones(), "666/80 500/40");
  EXPECT_EQ(HeadlessBeeps(), 1);
}

TEST_F(ScreenTest, MessageWithRestoreAndBeepGivesWayToTheFileName) {
  UseSpy();
  SetStandingText("C:\\WORK\\NOTES.TXT");
  FillPattern();
  auto before = Snapshot();
  uint32_t t0 = HeadlessClock();
  ShowMessage(0x4F, "Disk full", MessageEnd::StandingText, MessageSound::Beep);

  // While it waited, the message stood on the row in its colour.
  ASSERT_EQ(Spy.atDelay.size(), 1u);
  EXPECT_EQ(Spy.delayMs[0], 1998);
  EXPECT_EQ(TextIn(Spy.atDelay[0], 24, 1, 12), "Disk full   ");
  EXPECT_EQ(AttrIn(Spy.atDelay[0], 1, 24), 0x4F);
  EXPECT_EQ(AttrIn(Spy.atDelay[0], 64, 24), 0x4F);

  EXPECT_EQ(HeadlessTones(), "666/80 500/40");
  // The message delay plus the two tones. The tones advance the clock without passing through the
  // presenter's delay, which is why Spy holds one screen only.
  EXPECT_EQ(HeadlessClock() - t0, 1998u + 120u);
  EXPECT_EQ(ScreenText(24, 1, 17), "C:\\WORK\\NOTES.TXT");
  // The 17-character name is followed by blanks up to column 64, 47 of them. Columns 65 to 80 are
  // not part of the message field and must keep their cells.
  EXPECT_EQ(ScreenText(24, 18, 64), std::string(47, ' '));
  EXPECT_EQ(CellAttr(1, 24), 0x30);
  EXPECT_EQ(CellAttr(64, 24), 0x30);
  EXPECT_EQ(ScreenText(24, 65, 80), TextIn(before, 24, 65, 80));
  EXPECT_EQ(CellAttr(65, 24), AttrIn(before, 65, 24));
}

TEST_F(ScreenTest, MessageWithoutRestoreStaysAndWithoutBeepIsSilent) {
  SetStandingText("A.TXT");
  uint32_t t0 = HeadlessClock();
  ShowMessage(0x30, "Saving...", MessageEnd::Stays, MessageSound::Silent);
  EXPECT_EQ(HeadlessTones(), "");
  // Even a message that stays holds the program for the full delay; only the 120 ms of sound are
  // missing.
  EXPECT_EQ(HeadlessClock() - t0, 1998u);
  EXPECT_EQ(ScreenText(24, 1, 10), "Saving... ");
}

// ---------------------------------------------------------------- saved-screen stack

TEST_F(ScreenTest, ThreeSavesNestAndTheFourthIsRefused) {
  UseSpy();
  SetStandingText("F.TXT");
  uint32_t freeAtStart = HeapFreeBytes();
  EXPECT_TRUE(ScreenReserveHeld());
  EXPECT_EQ(SaveDepth(), 0);

  FillPattern();
  auto original = Snapshot();
  ASSERT_TRUE(SaveScreen(1, 1, 80, 25));
  // The first save gives the reserve back to the heap, and it stays away until the stack is empty
  // again.
  EXPECT_FALSE(ScreenReserveHeld());
  // Each level gets its own picture, so that a restore from the wrong level shows.
  ScrollWindow(1, 1, 80, 25, 0, 0x11);
  auto level1 = Snapshot();
  ASSERT_TRUE(SaveScreen(10, 5, 30, 9));
  FASTDISPLAY(10, 5, 0x22, "second");
  auto level2 = Snapshot();
  ASSERT_TRUE(SaveScreen(40, 2, 41, 2));
  EXPECT_EQ(SaveDepth(), 3);
  FASTDISPLAY(40, 2, 0x33, "ZZ");

  // Three levels are the limit. The refusal leaves the stack as it was, warns on row 24 for one
  // delay and then puts the standing text back.
  EXPECT_FALSE(SaveScreen(1, 1, 5, 5));
  EXPECT_EQ(SaveDepth(), 3);
  ASSERT_EQ(Spy.atDelay.size(), 1u);
  EXPECT_EQ(TextIn(Spy.atDelay[0], 24, 1, 32), " Max screen save depth reached! ");
  EXPECT_EQ(AttrIn(Spy.atDelay[0], 2, 24), Settings.AlarmHi);
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_EQ(ScreenText(24, 1, 5), "F.TXT");

  // Restores run in the reverse order of the saves and name the same rectangle as the save they
  // undo.
  RestoreScreen(40, 2, 41, 2);
  EXPECT_EQ(SaveDepth(), 2);
  // The message row was written meanwhile; the rest must be level 2 again.
  FASTDISPLAY(1, 24, 0x11, std::string(64, ' '));
  EXPECT_EQ(Snapshot(), level2);
  RestoreScreen(10, 5, 30, 9);
  EXPECT_EQ(SaveDepth(), 1);
  FASTDISPLAY(1, 24, 0x11, std::string(64, ' '));
  EXPECT_EQ(Snapshot(), level1);
  EXPECT_FALSE(ScreenReserveHeld());
  RestoreScreen(1, 1, 80, 25);
  EXPECT_EQ(SaveDepth(), 0);
  // No blanking of row 24 is needed here: the full-screen restore covers the message row as well.
  EXPECT_EQ(Snapshot(), original);
  EXPECT_TRUE(ScreenReserveHeld());
  EXPECT_EQ(HeapFreeBytes(), freeAtStart);
}

TEST_F(ScreenTest, TheReserveMakesRoomForTheFirstScreenWhenTheHeapIsFull) {
  UseSpy();
  uint32_t fillBytes = HeapFreeBytes();
  // Takes all that is free while the reserve is held, so the reserve is the only source of memory
  // left.
  void* filler = HeapGet(fillBytes);
  ASSERT_NE(filler, nullptr);
  ASSERT_EQ(HeapFreeBytes(), 0u);

  ASSERT_TRUE(SaveScreen(1, 1, 80, 25));  // 4000 bytes from the reserve's 5500
  // 5500 - 4000 leaves 1500 bytes, too few for a second full screen.
  EXPECT_FALSE(SaveScreen(1, 1, 80, 25));
  EXPECT_EQ(SaveDepth(), 1);
  ASSERT_EQ(Spy.atDelay.size(), 1u);
  EXPECT_EQ(TextIn(Spy.atDelay[0], 24, 1, 24), " No Memory for Screens! ");
  EXPECT_EQ(HeadlessBeeps(), 1);

  RestoreScreen(1, 1, 80, 25);
  EXPECT_EQ(SaveDepth(), 0);
  EXPECT_TRUE(ScreenReserveHeld());
  // The restore frees 4000 bytes, which with the 1500 left over make up the 5500 again; the
  // reserve takes them all.
  EXPECT_EQ(HeapFreeBytes(), 0u);
  HeapRelease(filler, fillBytes);
}

TEST_F(ScreenTest, AReserveThatCannotBeTakenBackIsAskedForAgainLater) {
  uint32_t freeAtStart = HeapFreeBytes();
  ASSERT_TRUE(SaveScreen(1, 1, 10, 1));  // 20 bytes; the reserve is given up
  // Measured after the save, so the filler also swallows what the given-up reserve left behind.
  uint32_t fillBytes = HeapFreeBytes();
  void* filler = HeapGet(fillBytes);
  ASSERT_NE(filler, nullptr);

  RestoreScreen(1, 1, 10, 1);  // only 20 bytes come free: no reserve
  EXPECT_EQ(SaveDepth(), 0);
  EXPECT_FALSE(ScreenReserveHeld());
  EXPECT_EQ(HeapFreeBytes(), 20u);

  // A save still works when memory allows, and nothing is released twice.
  ASSERT_TRUE(SaveScreen(1, 1, 10, 1));
  // The second save fits exactly: ten cells of two bytes use up the 20 free bytes.
  EXPECT_EQ(HeapFreeBytes(), 0u);
  RestoreScreen(1, 1, 10, 1);
  EXPECT_FALSE(ScreenReserveHeld());

  // A save that does not fit fails at depth 0 without touching the heap.
  EXPECT_FALSE(SaveScreen(1, 1, 20, 1));
  EXPECT_EQ(SaveDepth(), 0);
  EXPECT_EQ(HeapFreeBytes(), 20u);

  HeapRelease(filler, fillBytes);
  // With the filler gone, one more save and restore brings the stack back to depth 0 with enough
  // memory free, and the reserve is taken again.
  ASSERT_TRUE(SaveScreen(1, 1, 10, 1));
  RestoreScreen(1, 1, 10, 1);
  EXPECT_TRUE(ScreenReserveHeld());
  EXPECT_EQ(HeapFreeBytes(), freeAtStart);
}

// ---------------------------------------------------------------- warning box

struct AlertCase {
  std::string text;
  int col;            // first column of the text
  std::string shown;  // what stands there
  // The usual box; a case overrides these only when its text is too long for it.
  int left = 18, right = 66;  // the box's columns
};

TEST_F(ScreenTest, AlertShowsTheBoxWaitsForEscAndRestoresTheScreen) {
  // The text starts at column 42 minus half its length: 44 characters at 20, 48 at 18, 74 at 5.
  // The box keeps at least one blank on either side, so 48 characters (18 to 65) need borders at
  // 16 and 67. At 74 the right border reaches column 80, and the rest of the text is cut off.
  const AlertCase cases[] = {
      {std::string(44, 'M'), 20, std::string(44, 'M')},
      {"!", 42, "!"},
      // A longer text widens the box instead of losing its end.
      {std::string(44, 'L') + "TAIL", 18, std::string(44, 'L') + "TAIL", 16, 67},
      {std::string(90, 'W'), 5, std::string(74, 'W'), 3, 80},
      {"Memory Full-Function Terminated!", 26, "Memory Full-Function Terminated!"},
  };
  for (const AlertCase& c : cases) {
    SCOPED_TRACE(c.text);
    HeadlessStart();
    InitScreenStack();
    Spy = WaitSpy{};
    UseSpy();
    FillPattern();
    auto before = Snapshot();
    // The first three keys must not close the box; the one after Esc must stay in the queue for
    // the caller.
    HeadlessKeys({'x', Key::Enter, Key::F1, Key::Esc, 'y'});
    Alert(c.text);

    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(SaveDepth(), 0);
    EXPECT_EQ(HeadlessBeeps(), 1);
    EXPECT_EQ(HeadlessKeysLeft(), 1);  // the key after Esc is not taken
    ASSERT_GE(Spy.atKeyWait.size(), 1u);
    const auto& box = Spy.atKeyWait[0];
    EXPECT_EQ(CharIn(box, c.left, 6), 0xC9);
    EXPECT_EQ(CharIn(box, c.right, 6), 0xBB);
    EXPECT_EQ(CharIn(box, c.left, 12), 0xC8);
    EXPECT_EQ(CharIn(box, c.right, 12), 0xBC);
    EXPECT_EQ(CharIn(box, c.left, 9), 0xBA);
    EXPECT_EQ(CharIn(box, 40, 12), 0xCD);
    EXPECT_EQ(AttrIn(box, c.left, 6), Settings.AlarmBorder);
    EXPECT_EQ(TextIn(box, 6, 31, 51), "[   W A R N I N G   ]");
    // Bit 0x80 is the blink bit of a text attribute. The title keeps columns 31 to 51 even when
    // the box widens.
    EXPECT_EQ(AttrIn(box, 31, 6), Settings.AlarmHi | 0x80);
    EXPECT_EQ(CharIn(box, 30, 6), 0xCD);
    int n = static_cast<int>(c.shown.size());
    EXPECT_EQ(TextIn(box, 8, c.col, c.col + n - 1), c.shown);
    EXPECT_EQ(CharIn(box, c.col - 1, 8), ' ');
    EXPECT_EQ(CharIn(box, c.col + n, 8), ' ');
    EXPECT_EQ(AttrIn(box, c.col, 8), Settings.AlarmLo);
    EXPECT_EQ(TextIn(box, 10, 30, 55), " Press ESC to continue... ");
    EXPECT_EQ(AttrIn(box, 30, 10), Settings.AlarmLo);
    EXPECT_EQ(TextIn(box, 7, c.left + 1, c.right - 1), std::string(c.right - c.left - 1, ' '));
    EXPECT_EQ(AttrIn(box, 19, 11), Settings.AlarmLo);
    // Outside the box nothing changed.
    EXPECT_EQ(TextIn(box, 5, 1, 80), TextIn(before, 5, 1, 80));
    EXPECT_EQ(CharIn(box, c.left - 1, 8), CharIn(before, c.left - 1, 8));
    // The widest box ends at column 80, so there is no cell to its right to compare.
    if (c.right < 80) {
      EXPECT_EQ(CharIn(box, c.right + 1, 8), CharIn(before, c.right + 1, 8));
    }
  }
}

TEST_F(ScreenTest, AlertWithoutRoomForItsBoxShowsNothingAndWaitsForNoKey) {
  // Uses up all three levels, so the save that Alert needs is refused.
  ASSERT_TRUE(SaveScreen(1, 1, 2, 2));
  ASSERT_TRUE(SaveScreen(1, 1, 2, 2));
  ASSERT_TRUE(SaveScreen(1, 1, 2, 2));
  // No keys in the script: waiting for one would throw HeadlessScriptDry.
  Alert("never shown");
  EXPECT_EQ(SaveDepth(), 3);
  EXPECT_EQ(ScreenText(8, 20, 60).find("never"), std::string::npos);
}

// ---------------------------------------------------------------- opening frames

struct ExplodeCase {
  int x1, y1, x2, y2;
  // Number of frames drawn while opening, and how many columns and rows each edge moves per frame.
  int steps, sx, sy;
};

TEST_F(ScreenTest, ExplodingBoxGrowsFromTheCentreInSteps) {
  // In these cases the smaller half-size gives the number of steps and the divisions round down:
  // the warning box has halves 24 and 3, so 3 steps of 8 columns and 1 row. The tall box moves 10
  // / 3 = 3 rows a step and its last step reaches only rows 3 to 21; the finished box must still
  // fill 2 to 22.
  const ExplodeCase cases[] = {
      {10, 5, 50, 15, 5, 4, 1},  // wide: cx 30, cy 10, hx 20, hy 5
      {10, 2, 16, 22, 3, 1, 3},  // tall: cx 13, cy 12, hx 3, hy 10
      {20, 5, 30, 15, 5, 1, 1},  // square
      {18, 6, 66, 12, 3, 8, 1},  // the warning box
  };
  for (const ExplodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    HeadlessStart();
    Spy = WaitSpy{};
    UseSpy();
    Settings.ExplodeFrames = true;
    FillPattern();
    uint32_t t0 = HeadlessClock();
    OpenBox(c.x1, c.y1, c.x2, c.y2, 0x1F, true, 0x10);

    ASSERT_EQ(static_cast<int>(Spy.atDelay.size()), c.steps);
    EXPECT_EQ(HeadlessClock() - t0, static_cast<uint32_t>(15 * c.steps));
    int cx = c.x1 + (c.x2 - c.x1) / 2, cy = c.y1 + (c.y2 - c.y1) / 2;
    for (int i = 1; i <= c.steps; ++i) {
      SCOPED_TRACE(i);
      const auto& s = Spy.atDelay[i - 1];
      EXPECT_EQ(Spy.delayMs[i - 1], 15);
      int l = cx - i * c.sx, t = cy - i * c.sy, r = cx + i * c.sx, b = cy + i * c.sy;
      EXPECT_EQ(CharIn(s, l, t), 0xC9);
      EXPECT_EQ(CharIn(s, r, b), 0xBC);
      EXPECT_EQ(AttrIn(s, l, t), 0x1F);
      if (r - l >= 2 && b - t >= 2) {
        EXPECT_EQ(CharIn(s, l + 1, t + 1), ' ');
      }
      // Outside the frame the old cells still stand.
      if (t > 1) {
        // The pattern is computed rather than read from a snapshot; a frame drawn too large or too
        // early would overwrite it.
        EXPECT_EQ(CharIn(s, cx, t - 1), PatternChar(cx, t - 1));
      }
      if (l > 1) {
        EXPECT_EQ(CharIn(s, l - 1, cy), PatternChar(l - 1, cy));
      }
    }
    // The finished box: cleared inside, framed in full.
    EXPECT_EQ(CellChar(c.x1, c.y1), 0xC9);
    EXPECT_EQ(CellChar(c.x2, c.y2), 0xBC);
    EXPECT_EQ(CellChar(c.x1 + 1, c.y1 + 1), ' ');
    EXPECT_EQ(CellAttr(c.x1 + 1, c.y1 + 1), 0x10);
    EXPECT_EQ(CellChar(c.x2 - 1, c.y2 - 1), ' ');
  }
}

TEST_F(ScreenTest, OpenBoxWithoutExplodingBlanksFrameAndInsideAtOnce) {
  UseSpy();
  FillPattern();
  auto before = Snapshot();
  OpenBox(5, 5, 9, 8, 0x1F, true, 0x20);
  EXPECT_TRUE(Spy.atDelay.empty());
  EXPECT_EQ(ScreenText(5, 5, 9), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(ScreenText(6, 5, 9), "\xBA   \xBA");
  EXPECT_EQ(ScreenText(8, 5, 9), "\xC8\xCD\xCD\xCD\xBC");
  EXPECT_EQ(CellAttr(6, 6), 0x20);
  EXPECT_EQ(CellAttr(5, 6), 0x1F);
  EXPECT_EQ(ScreenText(9, 5, 9), TextIn(before, 9, 5, 9));

  // Without clear only the frame is drawn over what is there.
  FillPattern();
  OpenBox(5, 5, 9, 8, 0x1F, false, 0x20);
  // FillPattern writes the same cells each time, so the snapshot from the first half still holds.
  EXPECT_EQ(CellChar(6, 6), CharIn(before, 6, 6));
  EXPECT_EQ(CellChar(5, 5), 0xC9);
}

// ---------------------------------------------------------------- cursor and numbers

TEST_F(ScreenTest, CursorShapesOnAColourDisplay) {
  struct {
    CursorShape kind;
    // Scan lines of the cursor. Hidden has its start below its end, which leaves no line to draw.
    int start, end;
  } cases[] = {{CursorShape::Hidden, 8, 7}, {CursorShape::Insert, 7, 7}, {CursorShape::Overwrite, 4, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    SetCursorShape(c.kind);
    EXPECT_EQ(Cursor.startLine, c.start);
    EXPECT_EQ(Cursor.endLine, c.end);
  }
  SetEditCursorShape(true);
  EXPECT_EQ(Cursor.startLine, 7);
  SetEditCursorShape(false);
  EXPECT_EQ(Cursor.startLine, 4);
}

TEST_F(ScreenTest, KeptCursorShapeComesBackKeepingTheOffBit) {
  SetCursorType(0x13, 0x15);  // only the low four bits are kept
  // True records the current shape, false puts the recorded one back.
  StoreCursorShape(true);
  SetCursorShape(CursorShape::Hidden);
  StoreCursorShape(false);
  EXPECT_EQ(Cursor.startLine, 3);
  EXPECT_EQ(Cursor.endLine, 5);

  SetCursorType(0x20 | 6, 7);
  StoreCursorShape(false);
  // The 0x20 bit comes from the cursor as it is now, the scan lines from the kept shape: 0x26
  // becomes 0x23. The kept shape also survives its first use, as this is the second time it is put
  // back.
  EXPECT_EQ(Cursor.startLine, 0x20 | 3);
  EXPECT_EQ(Cursor.endLine, 5);
}

TEST_F(ScreenTest, HexAndTwoDigitTexts) {
  struct {
    int v;
    const char* byte;
  } bytes[] = {{0, "00"}, {10, "0A"}, {255, "FF"}, {0x9C, "9C"}};
  for (const auto& c : bytes) EXPECT_EQ(HexByte(c.v), c.byte) << c.v;
  EXPECT_EQ(HexWord(0x1A2F), "1A2F");
  EXPECT_EQ(HexWord(7), "0007");
  EXPECT_EQ(TwoDigits(5), "05");
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(59), "59");
}

TEST_F(ScreenTest, CurrentColumnCountsFromTheWindowsLeftEdge) {
  Ed.Active.LeftCol = 21;
  Ed.Active.Win.Left = 40;  // a right-hand window starting at screen column 41
  GotoXY(45, 3);
  // Screen column 45 is the window's fifth (45 - 40), and the window shows the line from column
  // 21, so 21 + 5 - 1 = 25. Win.Left counts the columns before the window, while LeftCol starts at
  // 1.
  EXPECT_EQ(CurrentColumn(), 25);
  Ed.Active.LeftCol = 1;
  Ed.Active.Win.Left = 0;
  GotoXY(1, 3);
  EXPECT_EQ(CurrentColumn(), 1);
}

}  // namespace
