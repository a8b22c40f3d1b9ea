// Long work and the screen: sent at 100 ms steps of work and not before, the
// percentage from a second on, and its cells put back at the end.
#include <gtest/gtest.h>

#include <string>

#include "common/testing/headless.h"
#include "common/video.h"
#include "common/work_meter.h"

namespace {

// Advances the virtual clock by ms and reports `done` units as the work's
// loop would: WorkCheckEvery calls, so that the clock is read once.
void Work(uint32_t ms, uint64_t done) {
  HeadlessSetClock(HeadlessClock() + ms);
  for (int i = 0; i < WorkCheckEvery; ++i) WorkAt(done);
}

TEST(WorkMeterTest, SendsAtHundredMillisecondStepsAndNotBefore) {
  HeadlessStart();
  WorkBegin(1000, 50, 25, 0x30);
  const struct {
    uint32_t ms;  // virtual time since the last step
    int sent;     // flushes so far
  } steps[] = {{40, 0}, {59, 0}, {1, 1}, {99, 1}, {1, 2}, {250, 3}};
  uint64_t done = 0;
  for (const auto& s : steps) {
    done += 10;
    Work(s.ms, done);
    EXPECT_EQ(HeadlessFlushes(), s.sent) << "after " << s.ms << " ms more";
  }
  WorkEnd();
}

TEST(WorkMeterTest, QuickWorkSendsNothing) {
  HeadlessStart();
  WorkBegin(100, 50, 25, 0x30);
  for (int i = 0; i < 5; ++i) Work(19, static_cast<uint64_t>(i) * 20);
  WorkEnd();
  EXPECT_EQ(HeadlessFlushes(), 0);
}

TEST(WorkMeterTest, PercentageFromASecondOnThenTheCellsComeBack) {
  HeadlessStart();
  FASTDISPLAY(48, 25, 0x1F, "abcdefgh");
  WorkBegin(2000, 50, 25, 0x30);
  Work(600, 100);
  EXPECT_EQ(ScreenText(25, 48, 55), "abcdefgh") << "no percentage before a second";
  Work(500, 0);
  EXPECT_EQ(ScreenText(25, 50, 53), "  0%");
  EXPECT_EQ(CellAttr(50, 25), 0x30);
  Work(100, 1000);
  EXPECT_EQ(ScreenText(25, 50, 53), " 50%");
  Work(100, 2000);
  EXPECT_EQ(ScreenText(25, 50, 53), "100%");
  // Work begun inside it belongs to it and does not end it.
  WorkBegin(5, 1, 1, 0x07);
  WorkEnd();
  EXPECT_EQ(ScreenText(25, 50, 53), "100%");
  WorkEnd();
  EXPECT_EQ(ScreenText(25, 48, 55), "abcdefgh");
  EXPECT_EQ(CellAttr(50, 25), 0x1F);
}

TEST(WorkMeterTest, WorkOfUnknownSizeIsSentWithoutAShare) {
  HeadlessStart();
  FASTDISPLAY(1, 1, 0x07, "abcd");
  {
    WorkGuard meter(0, 1, 1, 0x30);
    for (int i = 0; i < 30; ++i) Work(100, static_cast<uint64_t>(i));
    EXPECT_EQ(HeadlessFlushes(), 30);
    EXPECT_EQ(ScreenText(1, 1, 4), "abcd");
  }
  // The guard ended it: new work is measured from its own start.
  WorkBegin(10, 1, 1, 0x30);
  Work(50, 1);
  EXPECT_EQ(HeadlessFlushes(), 30);
  WorkEnd();
}

}  // namespace
