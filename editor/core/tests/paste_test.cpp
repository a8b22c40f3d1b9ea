// A bracketed paste through the main loop: the text goes in as the loader
// reads a file, not as typed keys (no auto-indent, tabs to stops of 8, long
// lines go on in the next line, nothing dropped by a flush of typed-ahead keys).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/heap.h"
#include "common/input_decoder.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/editing.h"
#include "editor/core/tests/editor_fixture.h"

namespace {

class PasteTest : public EditorTest {
 protected:
  void TearDown() override {
    if (filler_) HeapRelease(filler_, fillerSize_);
    EditorTest::TearDown();
  }
  // The terminal's bytes of a paste, through the input decoder, then one
  // main-loop step per queued key.
  void PasteBytes(const std::string& text) {
    const std::string bytes = "\033[200~" + text + "\033[201~";
    InputDecoder d;
    DecodeInputBytes(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
    while (QueuedKeys() > 0) MainLoopStep();
  }
  void* filler_ = nullptr;
  uint32_t fillerSize_ = 0;
};

TEST_F(PasteTest, LinesGoInAsTheyAreAroundTheCursor) {
  const struct {
    const char* name;
    std::vector<std::string> before;
    int col;  // cursor column on line 1
    std::string paste;
    std::vector<std::string> after;
    int curLine, curCol;
  } cases[] = {
      {"indented lines keep their own indentation",
       {""}, 1, "  one\n    two\n  three\n", {"  one", "    two", "  three", ""}, 4, 1},
      {"into the middle of a line", {"abcd"}, 3, "X\nY", {"abX", "Ycd"}, 2, 2},
      {"no line break: as typed", {"abcd"}, 3, "XY", {"abXYcd"}, 1, 5},
      {"CR LF, LF and a lone CR are one break each", {""}, 1, "a\r\nb\nc\rd", {"a", "b", "c", "d"}, 4, 2},
      {"tabs to stops of 8 from the line's start", {"ab"}, 3, "\tx\t\ty", {"ab      x               y"}, 1, 26},
      {"past the line's end: blanks up to the cursor", {"ab"}, 6, "Z", {"ab   Z"}, 1, 7},
      {"control bytes are characters of the line", {""}, 1, "a\x01\x1a" "b", {"a\x01\x1a" "b"}, 1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreeActiveText();
    MakeText(c.before);
    GotoXY(c.col, 1);
    PasteBytes(c.paste);
    EXPECT_EQ(Texts(), c.after);
    EXPECT_EQ(Ed.Active.CurLine->number, c.curLine);
    EXPECT_EQ(CurrentColumn(), c.curCol);
    EXPECT_TRUE(Ed.Active.Modified);
  }
}

TEST_F(PasteTest, FiftyIndentedLinesDoNotDriftAndOverwriteModeInserts) {
  std::string paste;
  std::vector<std::string> want;
  for (int i = 1; i <= 50; ++i) {
    std::string line = std::string(static_cast<size_t>(i % 4) * 2, ' ') + "item " + std::to_string(i);
    paste += line + "\n";
    want.push_back(line);
  }
  want.push_back("tail");
  MakeText({"tail"});
  PerformCommand(Key::Ins);  // overwrite mode
  PasteBytes(paste);
  EXPECT_EQ(Texts(), want);
  // The window follows the cursor to the line after the paste.
  EXPECT_EQ(Ed.Active.CurLine->number, 51);
  EXPECT_EQ(ScreenRow(WhereY()).substr(0, 4), "tail");
}

TEST_F(PasteTest, LongLineGoesOnInTheNextLineAndSaysSoOnce) {
  CaptureMessages();
  MakeText({""});
  const std::string longLine(Ed.MaxLineLen * 2 + 10, 'x');
  PasteBytes(longLine);
  EXPECT_EQ(Texts(), (std::vector<std::string>{std::string(Ed.MaxLineLen, 'x'), std::string(Ed.MaxLineLen, 'x'),
                                               std::string(10, 'x')}));
  ASSERT_EQ(RowsAtDelay.size(), 1u);
  EXPECT_EQ(RowsAtDelay[0].substr(0, 56), "Pasted lines over 120 characters go on in the next line!");
}

TEST_F(PasteTest, ThousandLinesAndTypedKeysAfterIt) {
  std::string paste;
  for (int i = 1; i <= 1000; ++i) paste += "row " + std::to_string(i) + "\r\n";
  MakeText({""});
  const std::string bytes = "\033[200~" + paste + "\033[201~" + "Q";
  InputDecoder d;
  DecodeInputBytes(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
  while (QueuedKeys() > 0) MainLoopStep();
  std::vector<std::string> t = Texts();
  ASSERT_EQ(t.size(), 1001u);
  EXPECT_EQ(t[0], "row 1");
  EXPECT_EQ(t[999], "row 1000");
  EXPECT_EQ(t[1000], "Q");  // the key typed after the paste lands after it
}

TEST_F(PasteTest, FullMemoryRefusesTheRestAndKeepsTheTextAfterTheCursor) {
  Settings.UseOverflow = false;
  MakeText({"headTAIL"});
  GotoXY(5, 1);
  // Room for two more lines: the line that holds "TAIL" while the paste goes
  // in, and one pasted line break.
  fillerSize_ = HeapMaxAvail() - static_cast<uint32_t>(2 * Ed.LineRecSize + Ed.LineRecSize / 2);
  filler_ = HeapGet(fillerSize_, 1);
  ASSERT_NE(filler_, nullptr);
  HeadlessKeys({Key::Esc});  // closes "Memory Full-Function Terminated!"
  PasteBytes("A\nB\nC\nD");
  std::vector<std::string> t = Texts();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t.front(), "headA");
  // Whatever was refused, the text that stood after the cursor is still there.
  EXPECT_EQ(t.back().substr(t.back().size() - 4), "TAIL");
}

TEST_F(PasteTest, FlushAfterAFullLineKeepsAPasteThatWaits) {
  MakeText({std::string(Ed.MaxLineLen, 'f')});
  GotoXY(1, 1);
  CaptureMessages();
  QueueKey('k');           // into a full line: the message flushes typed-ahead keys
  QueueKey('j');           // typed blindly: dropped
  QueuePaste({"kept", false});
  while (QueuedKeys() > 0) MainLoopStep();
  // Neither typed key went in; the paste did, before the full line's text,
  // which no longer fits behind it and keeps a line of its own.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"kept", std::string(Ed.MaxLineLen, 'f')}));
}

}  // namespace
