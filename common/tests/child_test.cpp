// A child program when the editor is told to end while it waits for it: the
// signal is passed on, and a child that outlasts it is hung up on, then
// killed, so that none keeps running (and holding the terminal) once the
// editor is gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "common/child.h"
#include "common/platform.h"
#include "temp_dir.h"

namespace {

// The editor's termination handler, as far as the wait cares: the flag, and
// a wait cut short.
void SetTerminated(int sig) { TerminationSignal = sig; }

class ChildTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    struct sigaction sa {};
    sa.sa_handler = SetTerminated;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, &oldTerm);
  }
  void TearDown() override {
    sigaction(SIGTERM, &oldTerm, nullptr);
    TerminationSignal = 0;
    TempDirTest::TearDown();
  }
  // Sends this process SIGTERM after ms, from a process of its own.
  static pid_t TerminateSoon(int ms) {
    const pid_t parent = getpid();
    const pid_t p = fork();
    if (p == 0) {
      usleep(static_cast<useconds_t>(ms) * 1000);
      kill(parent, SIGTERM);
      _exit(0);
    }
    return p;
  }
  struct sigaction oldTerm {};
};

TEST_F(ChildTest, AChildThatOutlastsTheSignalIsHungUpOnThenKilled) {
  struct Case {
    const char* what;
    const char* script;  // writes its pid to the file "pid" first
  } cases[] = {
      {"ends at the signal passed on", "echo $$ > pid; exec sleep 30"},
      {"ignores SIGTERM, as an interactive shell does", "trap '' TERM; echo $$ > pid; while :; do sleep 0.05; done"},
      {"ignores SIGTERM and SIGHUP", "trap '' TERM HUP; echo $$ > pid; while :; do sleep 0.05; done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("pid");
    TerminationSignal = 0;
    // The signal comes while the editor waits, once the script has set its traps.
    const pid_t sender = TerminateSoon(300);
    ASSERT_GT(sender, 0);
    EXPECT_EQ(RunChild("/bin/sh", {"sh", "-c", c.script}), 0);
    waitpid(sender, nullptr, 0);
    EXPECT_EQ(TerminationSignal, SIGTERM);
    int pid = 0;
    std::ifstream("pid") >> pid;
    ASSERT_GT(pid, 0);
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1) << "the child still runs";
    EXPECT_EQ(errno, ESRCH) << "the child is gone and waited for";
  }
}

}  // namespace
