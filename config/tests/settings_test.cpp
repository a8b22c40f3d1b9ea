/*
 * Checks how ApplyParameters turns parameter words into working values. Each test writes words
 * into the configuration block, calls ApplyParameters and reads Settings; without that call the
 * new words would not show. The cases cover the built-in values, the exact-1 rule for flags, the
 * dependence of file line numbers on overflow files, and the narrowing or widening of numbers.
 */
#include <gtest/gtest.h>

#include "config/config_block.h"
#include "config/settings.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConfigBlock();
    // Cleared so that a value seen in a test must come from its own ApplyParameters call and not
    // from an earlier test.
    Settings = WorkingSettings{};
  }
  void TearDown() override { ResetConfigBlock(); }
};

TEST_F(SettingsTest, BuiltInWorkingValues) {
  ApplyParameters();
  const WorkingSettings& s = Settings;
  EXPECT_EQ(s.DirColumns, 3);
  EXPECT_EQ(s.DirRows, 6);
  EXPECT_TRUE(s.ExplodeFrames);
  EXPECT_EQ(s.MessageDelay, 1998);
  EXPECT_EQ(s.PrinterLines, 55);
  EXPECT_EQ(s.TabSpacing, 5);
  // The built-in word is 63, the character code of '?'.
  EXPECT_EQ(s.Wildcard, '?');
  EXPECT_EQ(s.CalcX, 32);
  EXPECT_EQ(s.CalcY, 10);
  EXPECT_EQ(s.AsciiX, 58);
  EXPECT_EQ(s.AsciiY, 2);
  EXPECT_TRUE(s.Compression);
  EXPECT_TRUE(s.UseOverflow);
  EXPECT_TRUE(s.FileLineNumbers);
  EXPECT_EQ(s.WorkSpace, 50);
  EXPECT_EQ(s.OverflowRecs, 50);
  EXPECT_TRUE(s.SwapFile);
  EXPECT_TRUE(s.DosShell);
  EXPECT_EQ(s.TextColor, 0x1F);
  EXPECT_EQ(s.BlockColor, 0x31);
  EXPECT_EQ(s.ControlColor, 0x30);
  EXPECT_EQ(s.ByteEditColor, 0x70);
  // One row for each group of three parameters, from 33..35 up to 48..50, in the same order as the
  // rows of have.
  const uint8_t groups[6][3] = {{0x51, 0x50, 0x5F}, {0x0E, 0x0B, 0x1F}, {0x39, 0x3B, 0x31},
                                {0x4E, 0x4F, 0x4E}, {0x71, 0x70, 0x70}, {0x0B, 0x06, 0x31}};
  const uint8_t have[6][3] = {{s.HelpHi, s.HelpLo, s.HelpBorder},    {s.TitleHi, s.TitleLo, s.TitleBorder},
                              {s.AsciiHi, s.AsciiLo, s.AsciiBorder}, {s.AlarmHi, s.AlarmLo, s.AlarmBorder},
                              {s.CalcHi, s.CalcLo, s.CalcBorder},    {s.DirHi, s.DirLo, s.DirBorder}};
  for (int g = 0; g < 6; ++g)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(have[g][i], groups[g][i]) << "group " << g << " item " << i;
}

// Flags are on for exactly 1.
TEST_F(SettingsTest, FlagsNeedExactlyOne) {
  // 257 is 0x0101: its low byte is 1, so this case would fail if flags were read through the low
  // byte.
  struct Case {
    int16_t word;
    bool on;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {257, false}};
  for (const Case& c : cases) {
    for (int n : {3, 12, 14, 18, 19}) SetParamWord(n, c.word);
    ApplyParameters();
    // Names the word in a failure message, as the checks below are the same for every case.
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Settings.ExplodeFrames, c.on);
    EXPECT_EQ(Settings.Compression, c.on);
    EXPECT_EQ(Settings.UseOverflow, c.on);
    EXPECT_EQ(Settings.SwapFile, c.on);
    EXPECT_EQ(Settings.DosShell, c.on);
  }
}

TEST_F(SettingsTest, FileLineNumbersNeedOverflowAndPositioning) {
  // Both parameters must be exactly 1: the pairs 1/2 and 2/1 each have one flag that counts as
  // off.
  struct Case {
    int16_t p14, p15;
    bool lineNumbers;
  } cases[] = {{1, 1, true}, {1, 0, false}, {1, 2, false}, {0, 1, false}, {2, 1, false}};
  for (const Case& c : cases) {
    SetParamWord(14, c.p14);
    SetParamWord(15, c.p15);
    ApplyParameters();
    EXPECT_EQ(Settings.FileLineNumbers, c.lineNumbers) << c.p14 << "/" << c.p15;
  }
}

TEST_F(SettingsTest, WordsLowBytesAndDelay) {
  SetParamWord(4, 1);
  // 0x12A loses its high byte and leaves 0x2A, which is 42 or '*'.
  SetParamWord(7, 0x12A);     // low byte only: '*'
  SetParamWord(23, 0x0147);   // high byte dropped
  SetParamWord(50, -1);       // 0xFFFF -> 0xFF
  SetParamWord(16, 10);       // no range check
  SetParamWord(2, -5);
  ApplyParameters();
  EXPECT_EQ(Settings.MessageDelay, 2);
  EXPECT_EQ(Settings.Wildcard, '*');
  EXPECT_EQ(Settings.TextColor, 0x47);
  EXPECT_EQ(Settings.DirBorder, 0xFF);
  EXPECT_EQ(Settings.WorkSpace, 10);
  EXPECT_EQ(Settings.DirRows, -5);
  SetParamWord(4, 32760);
  ApplyParameters();
  EXPECT_EQ(Settings.MessageDelay, 65520);  // no 16-bit wrap
}

}  // namespace
