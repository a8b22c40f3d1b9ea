#include "common/platform.h"

#include <gtest/gtest.h>

#include <cstdio>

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

// The free-memory figure of Ctrl-K comes from the host; a Linux host tells it.
TEST(PlatformTest, HostMemoryAvailableIsTheHostsFigure) {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) GTEST_SKIP() << "no /proc/meminfo on this host";
  std::fclose(f);
  const uint64_t bytes = HostMemoryAvailable();
  EXPECT_GT(bytes, 1024u * 1024u);
  EXPECT_EQ(bytes % 1024, 0u);  // the host counts in kB
}
