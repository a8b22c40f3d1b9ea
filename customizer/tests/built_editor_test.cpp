// The customizer on a copy of the editor this build made: the block and the
// heap-size field are found where the build put them, and customizing
// changes exactly the bytes it should.
#include <gtest/gtest.h>

#include <filesystem>

#include "customizer/tests/customizer_fixture.h"

namespace {

class BuiltEditorTest : public CustomizerTest {
 protected:
  std::string original;
  void SetUp() override {
    CustomizerTest::SetUp();
    original = Get(RIX24_PATH);
    ASSERT_GT(original.size(), 100000u);
    std::filesystem::copy_file(RIX24_PATH, "rix24");
  }
};

TEST_F(BuiltEditorTest, TheBlockAndTheHeapFieldLieOnceEachPastTheSearchStart) {
  const size_t words = ParamWordsAt(original);
  ASSERT_NE(words, std::string::npos);
  const size_t marker = words - 776 - 14;
  EXPECT_GE(marker, SkipThisMuchDefault);
  EXPECT_EQ(original.find("StartKeyTable", marker + 2), std::string::npos);
  const size_t heap = HeapFieldAt(original);
  ASSERT_NE(heap, std::string::npos);
  EXPECT_GE(heap, SkipThisMuchDefault);
  EXPECT_EQ(original.find("RIXHeapBlocks", heap), std::string::npos);
  EXPECT_EQ(WordAt(original, heap), 181);
  EXPECT_EQ(WordAt(original, words + 2 * 51), 24);
}

TEST_F(BuiltEditorTest, TabSpacingAndTextColourChangeOnlyTheirParameterWords) {
  Keys({'n'});
  Keys({Key::Down, Key::Enter, Key::Up, Key::Up, Key::Enter});  // Setup Menu, tab spacing
  Line("9");
  Keys({Key::Esc, Key::Up, Key::Enter, Key::Enter});  // Colors menu, Text color (1)
  Keys({Key::Right, Key::Right, Key::Enter, Key::Esc});  // 0x1F becomes 0x11
  Keys({Key::Down, Key::Down, Key::Down, Key::Enter, 'x', Key::Esc});  // Save changes, EXIT
  EXPECT_EQ(Run({"rix24"}), 0);
  const std::string saved = Get("rix24");
  const size_t words = ParamWordsAt(original);
  EXPECT_EQ(Differences(original, saved), (std::vector<size_t>{words + 2 * 5, words + 2 * 22}));
  EXPECT_EQ(WordAt(saved, words + 2 * 5), 9);
  EXPECT_EQ(WordAt(saved, words + 2 * 22), 0x11);
  EXPECT_EQ(ModeOf("rix24"), ModeOf(RIX24_PATH));
}

TEST_F(BuiltEditorTest, TheHeapSizeChangesOnlyTheHeapField) {
  Keys({'n'});
  Keys({Key::Down, Key::Down, Key::Enter, Key::Down, Key::Enter});  // Utility Menu, Change heap size
  Line("15");
  Line("182");
  Line("100");
  Keys({'x', Key::Esc, Key::Esc});
  EXPECT_EQ(Run({"rix24"}), 0);
  EXPECT_TRUE(Seen(" Current stack/heap size = 181 4K blocks."));
  const int refused = SeenAt(" Must be between 16 and 181!!!");
  EXPECT_GE(refused, 0);
  EXPECT_TRUE(Seen(" File rix24 modified!"));
  const std::string changed = Get("rix24");
  const size_t heap = HeapFieldAt(original);
  EXPECT_EQ(Differences(original, changed), (std::vector<size_t>{heap}));
  EXPECT_EQ(static_cast<uint8_t>(changed[heap]), 100);
}

}  // namespace
