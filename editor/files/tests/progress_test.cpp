// Long file work seen while it runs: with a work clock that moves on as the
// work goes, a load of a text larger than memory sends the screen with its
// progress texts and a percentage that grows, and a save does the same on
// the message row; the percentage is gone when the work ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/work_meter.h"
#include "editor/text/overflow.h"
#include "editor/files/tests/files_fixture.h"

namespace {

uint32_t workClock = 0;
// Each look at the clock finds 100 ms more work done.
uint32_t SlowWork() { return workClock += 100; }

std::vector<std::string> sentRow24, sentRow25;
void RecordSent() {
  sentRow24.push_back(ScreenRow(24));
  sentRow25.push_back(ScreenRow(25));
}

class ProgressTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    workClock = 0;
    sentRow24.clear();
    sentRow25.clear();
    slow = HeadlessPresenter();
    slow.workMs = SlowWork;
    slow.flush = RecordSent;
    SetPresenter(&slow);
  }
  // The percentages ("nn%") found in the rows sent, in order.
  static std::vector<int> Percents(const std::vector<std::string>& rows, int col) {
    std::vector<int> out;
    for (const std::string& r : rows) {
      std::string field = r.substr(static_cast<size_t>(col - 1), 4);
      if (field.back() == '%') out.push_back(std::stoi(field.substr(0, 3)));
    }
    return out;
  }
  Presenter slow{};
};

TEST_F(ProgressTest, LoadShowsItsTextsAndAGrowingShare) {
  UseOverflowStore();
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "line " + std::to_string(i) + " of a text larger than memory\r\n";
  WriteFile("big.txt", text);
  ASSERT_TRUE(LoadFromCommandLine("BIG.TXT"));
  ASSERT_FALSE(sentRow25.empty());
  bool creating = false;
  for (const std::string& r : sentRow25) creating |= r.find("Creating overflow file!") != std::string::npos;
  EXPECT_TRUE(creating) << "the spill's text was sent while it ran";
  std::vector<int> p = Percents(sentRow25, 49);
  ASSERT_GE(p.size(), 2u);
  for (size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i], p[i - 1]);
  EXPECT_LT(p.front(), p.back());
  EXPECT_LE(p.back(), 100);
  // Gone once the load is over.
  EXPECT_EQ(ScreenText(25, 49, 52).find('%'), std::string::npos);

  // The save writes the whole text from the overflow file and memory.
  sentRow24.clear();
  HeadlessKeys({Key::Enter});  // at "Save file:"
  PerformCommand(Key::F3);
  std::vector<int> s = Percents(sentRow24, 58);
  ASSERT_GE(s.size(), 2u);
  EXPECT_LT(s.front(), s.back());
  EXPECT_EQ(ScreenText(24, 58, 61).find('%'), std::string::npos);
  DeleteOverflowFiles();
}

TEST_F(ProgressTest, ShortWorkSendsNothing) {
  WriteFile("small.txt", "one\r\ntwo\r\n");
  sentRow25.clear();
  slow.workMs = [] { return workClock; };  // no time passes
  ASSERT_TRUE(LoadFromCommandLine("SMALL.TXT"));
  EXPECT_TRUE(Percents(sentRow25, 49).empty());
  DeleteOverflowFiles();
}

}  // namespace
