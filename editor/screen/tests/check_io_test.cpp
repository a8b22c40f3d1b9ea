/*
 * Drives CheckIO, CheckIONaming and IoErrorText with planted error codes and looks at what they
 * leave behind. SetIoError makes a code pending; a check moves it to LastIoResult, so PeekIoResult
 * reads 0 afterwards. Where the check ends the run, ExitCodeOf takes the exit code and the test
 * goes on to inspect the screen, cursor and clock.
 */
#include "editor/screen/check_io.h"

#include "common/ioresult.h"
#include "editor/screen/tests/screen_fixture.h"

namespace {

TEST_F(ScreenTest, CheckIOModeOneDropsThePendingResult) {
  SetIoError(2);
  CheckIO(IoCheck::Drop);
  EXPECT_EQ(LastIoResult(), 2);
  EXPECT_EQ(PeekIoResult(), 0);
  CheckIO(IoCheck::EndOnError);  // nothing pending now: returns
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(HeadlessBeeps(), 0);
}

struct FatalCase {
  // Serves as the planted error and as the exit code expected from it.
  int code;
  std::string text;
};

TEST_F(ScreenTest, CheckIOModeZeroEndsWithTheErrorTextAndNumber) {
  const FatalCase cases[] = {
      {152, "Drive not ready"},
      {200, "Error code unknown to RIX: 200"},
      {7, "Error code unknown to RIX:   7"},
      {101, "Disk write error"},
      {159, "Printer out of paper"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.code);
    HeadlessStart();
    FillPattern();
    SetCursorType(5, 7);
    StoreCursorShape(true);
    SetCursorShape(CursorShape::Hidden);
    uint32_t t0 = HeadlessClock();
    SetIoError(c.code);
    EXPECT_EQ(ExitCodeOf([] { CheckIO(IoCheck::EndOnError); }), c.code);
    EXPECT_EQ(ScreenRow(1), c.text + std::string(80 - c.text.size(), ' '));
    EXPECT_EQ(CellAttr(1, 1), 0x07);
    for (int r = 2; r <= 25; ++r) ASSERT_EQ(ScreenRow(r), std::string(80, ' ')) << r;
    EXPECT_EQ(HeadlessBeeps(), 1);
    EXPECT_EQ(HeadlessClock() - t0, 1998u + 120u);
    EXPECT_EQ(Cursor.startLine, 5);
    EXPECT_EQ(Cursor.endLine, 7);
    EXPECT_EQ(WhereY(), 2);
    EXPECT_EQ(LastIoResult(), c.code);
    EXPECT_EQ(PeekIoResult(), 0);
  }
}

// The name the error concerns stands under its text, a UTF-8 name as its
// characters (a directory of the host's, say).
TEST_F(ScreenTest, AnErrorNamesItsFileUnderItsText) {
  // Static, so that the lambda below can name it without a capture. The accented letter is two
  // bytes, which size() and substr both count as two.
  static const std::string name = "C:\\TMP\\R\xC3\xA9PERTOIRE\\T154041.TMP";
  SetIoError(101);
  EXPECT_EQ(ExitCodeOf([] { CheckIONaming(name); }), 101);
  EXPECT_EQ(ScreenRowUtf8(1).substr(0, 16), "Disk write error");
  EXPECT_EQ(ScreenRowUtf8(2).substr(0, name.size() + 1), name + " ");
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ScreenTest, ErrorTextsOfTheTable) {
  // A code without a text shows its number right-aligned in three places: 1 gets two extra blanks,
  // while 1000 is not cut.
  struct {
    int code;
    const char* text;
  } cases[] = {{2, "File not found"},           {3, "Path not found"},
               {4, "Too many files open"},      {5, "File access denied"},
               {6, "Invalid file handle"},      {12, "Invalid file access code"},
               {100, "Disk read error"},        {106, "Invalid numeric format"},
               {150, "Disk is write protected"}, {155, "Bad drive request structure length"},
               {162, "Hardware failure"},        {163, "Error code unknown to RIX: 163"},
               {1, "Error code unknown to RIX:   1"}, {1000, "Error code unknown to RIX: 1000"}};
  for (const auto& c : cases) EXPECT_EQ(IoErrorText(c.code), c.text) << c.code;
}

}  // namespace
