/*
 * Checks the text-to-number parsers and the number formatters against tables of inputs and
 * expected results. The tables are local to their tests and no state is shared. The parsers return
 * success as a bool and store the number through their last argument, so the loops look at both.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>

// Accepted text is leading spaces, one sign, then decimal digits or $ with hex digits: "-$10"
// gives -16. A sign after the $, a tab or a trailing space is refused.
TEST(ParseWhole, TheSystemsFormOfWholeNumbers) {
  const struct {
    const char* text;
    // Bounds the magnitude for both signs: with 1000, "1000" passes while "1001" and "-1001" fail.
    uint64_t most;
    bool ok;
    int64_t value;
  } cases[] = {
      {"120", 1000, true, 120},       {"  -12", 1000, true, -12},   {"+7", 1000, true, 7},
      {"$1f", 1000, true, 31},        {"-$10", 1000, true, -16},    {"1000", 1000, true, 1000},
      {"1001", 1000, false, 0},       {"-1001", 1000, false, 0},    {"$", 1000, false, 0},
      {"", 1000, false, 0},           {"  ", 1000, false, 0},       {"12 ", 1000, false, 0},
      {"1 2", 1000, false, 0},        {"$-5", 1000, false, 0},      {"+-5", 1000, false, 0},
      {"0x10", 1000, false, 0},       {"$G", 1000, false, 0},       {"\t5", 1000, false, 0},
      {"99999999999999999999", UINT64_MAX, false, 0},
      {"9223372036854775807", UINT64_MAX, true, INT64_MAX},
  };
  for (const auto& c : cases) {
    // No accepted row expects 77, so a success that stores nothing also fails.
    int64_t v = 77;
    EXPECT_EQ(ParseWhole(c.text, c.most, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : 77) << '"' << c.text << '"';  // a refused text leaves the value alone
  }
}

TEST(ParseDigits, OnlyDecimalDigitsUpToTheLimit) {
  const struct {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {{"0", true, 0},      {"32767", true, 32767}, {"00012", true, 12}, {"32768", false, 0},
               {"", false, 0},      {" 1", false, 0},       {"+1", false, 0},    {"-1", false, 0},
               {"$10", false, 0},   {"1a", false, 0}};
  for (const auto& c : cases) {
    int64_t v = -1;
    EXPECT_EQ(ParseDigits(c.text, 32767, v), c.ok) << '"' << c.text << '"';
    // After a refusal v goes unchecked here, unlike in the ParseWhole test.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
  }
}

// LeftField cuts to its width, while RightField and ZeroField let longer numbers through whole.
// HexByte and HexWord keep the low digits, and ZeroField counts the sign in its width: -5 in 3
// gives "-05".
TEST(NumberFields, TheFormattersOfTheScreensFields) {
  const struct {
    std::string got, want;
  } cases[] = {
      {TwoDigits(7), "07"},         {TwoDigits(12), "12"},        {TwoDigits(123), "123"},
      {HexByte(0x1AF), "AF"},       {HexWord(0x12345), "2345"},   {HexWord(10), "000A"},
      {LeftField(12345, 4), "1234"}, {LeftField(7, 4), "7   "},    {NumberField4(-3), "-3  "},
      {RightField(5, 3), "  5"},    {RightField(1234, 3), "1234"}, {ZeroField(7, 3), "007"},
      {ZeroField(-5, 3), "-05"},    {ZeroField(4321, 3), "4321"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}
