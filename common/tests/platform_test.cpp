#include "common/platform.h"

#include <gtest/gtest.h>

#include "common/testing/headless.h"

// Drawing or waiting with no presenter set is a fault of the program, not a
// state to run on in: it must end at once and say why.
TEST(PlatformDeathTest, NoPresenterSetEndsTheProgramWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        SetPresenter(nullptr);
        FlushScreen();
      },
      "no presenter set");
  EXPECT_DEATH(
      {
        SetPresenter(nullptr);
        GetTime();
      },
      "no presenter set");
}

namespace {
int hookRuns = 0;
void CountingHook() { ++hookRuns; }
}  // namespace

// ProgramExit runs the exit hooks once each and hands the code to the
// presenter's end, which the tests' presenter reports.
TEST(PlatformTest, ProgramExitRunsTheHooksAndEndsThroughThePresenter) {
  HeadlessStart();
  hookRuns = 0;
  AddExitHook(CountingHook);
  AddExitHook(CountingHook);
  try {
    ProgramExit(7);
    FAIL() << "ProgramExit returned";
  } catch (const HeadlessExit& e) {
    EXPECT_EQ(e.code, 7);
  }
  EXPECT_EQ(hookRuns, 1);
}
