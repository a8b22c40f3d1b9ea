#include "common/journal_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/testing/file_faults.h"
#include "common/tests/temp_dir.h"

namespace {

// Each test has a state directory of its own.
class JournalFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const char* old = getenv("XDG_STATE_HOME");
    hadState = old != nullptr;
    if (old) oldState = old;
    setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
  }
  void TearDown() override {
    ClearFileFaults();
    if (hadState)
      setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
    TempDirTest::TearDown();
  }
  std::string Text() const { return dir + "/notes.txt"; }

  bool hadState = false;
  std::string oldState;
};

// States of different sizes, each telling its number.
std::vector<std::string> States(int n, size_t bytes) {
  std::vector<std::string> s;
  for (int i = 1; i <= n; ++i) {
    std::string t = "state " + std::to_string(i) + ":";
    for (size_t k = t.size(); k < bytes + static_cast<size_t>(i) * 37; ++k) t.push_back(static_cast<char>('a' + (k * i) % 26));
    s.push_back(t);
  }
  return s;
}

int IndexOf(const std::vector<std::string>& states, const std::string& s) {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i] == s) return static_cast<int>(i) + 1;
  return -1;
}

TEST_F(JournalFileTest, StatesReadBackNewestAndTheFileIsPrivate) {
  JournalFile j;
  ASSERT_TRUE(CreateJournal(j, Text()));
  EXPECT_EQ(ModeOf(dir + "/state/rix24"), 0700u);
  EXPECT_EQ(ModeOf(j.path), 0600u);
  // Nothing to offer before the first state.
  FoundJournal f;
  EXPECT_FALSE(ReadJournal(j.path, f));
  const std::vector<std::string> states = States(3, 1000);
  for (const std::string& s : states) ASSERT_TRUE(AppendJournalState(j, s));
  ASSERT_TRUE(ReadJournal(j.path, f));
  EXPECT_EQ(f.state, states.back());
  EXPECT_EQ(f.textPath, Text());
  EXPECT_EQ(f.pid, getpid());
  EXPECT_TRUE(f.ownerRunning);  // this process holds it
  // Journals of this process are not offered back to it.
  EXPECT_TRUE(JournalsFor(Text()).empty());
  const std::string path = j.path;
  DeleteJournal(j);
  EXPECT_FALSE(Exists(path));
  // One no process holds is found even when its process had this one's
  // number (a start after a reboot can get it).
  ASSERT_TRUE(CreateJournal(j, Text()));
  ASSERT_TRUE(AppendJournalState(j, "before the power cut"));
  CloseJournalKept(j);
  const std::vector<FoundJournal> found = JournalsFor(Text());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].pid, getpid());
  EXPECT_FALSE(found[0].ownerRunning);
  EXPECT_EQ(found[0].state, "before the power cut");
  RemoveFoundJournal(found[0]);
  EXPECT_TRUE(JournalsFor(Text()).empty());
}

TEST_F(JournalFileTest, GrowingJournalIsWrittenAnewAndStaysSmall) {
  JournalFile j;
  ASSERT_TRUE(CreateJournal(j, Text()));
  const std::vector<std::string> states = States(40, 60000);
  for (const std::string& s : states) ASSERT_TRUE(AppendJournalState(j, s));
  struct stat st;
  ASSERT_EQ(stat(j.path.c_str(), &st), 0);
  EXPECT_LT(static_cast<uint64_t>(st.st_size), 6 * 62000 + 40 * 37 * 6u);
  FoundJournal f;
  ASSERT_TRUE(ReadJournal(j.path, f));
  EXPECT_EQ(f.state, states.back());
  EXPECT_TRUE(f.ownerRunning);  // the new file is locked too
  DeleteJournal(j);
}

// A disk that fails under a write or a flush: the append says so, the
// journal still reads back as the state before, and the next append, once
// the disk works again, reads back.
TEST_F(JournalFileTest, FailedAppendLeavesThePreviousStateWhole) {
  struct Case {
    const char* what;
    FileFault fault;
    uint64_t after;
  };
  const Case cases[] = {
      {"disk full at once", FileFault::DiskFull, 0},
      {"disk full inside the record head", FileFault::DiskFull, 7},
      {"disk full inside the state", FileFault::DiskFull, 900},
      {"write error", FileFault::Write, 300},
      {"flush error", FileFault::Sync, 0},
  };
  const std::vector<std::string> states = States(3, 2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JournalFile j;
    ASSERT_TRUE(CreateJournal(j, Text()));
    ASSERT_TRUE(AppendJournalState(j, states[0]));
    InjectFileFault(c.fault, c.after);
    EXPECT_FALSE(AppendJournalState(j, states[1]));
    ClearFileFaults();
    FoundJournal f;
    ASSERT_TRUE(ReadJournal(j.path, f));
    EXPECT_EQ(f.state, states[0]);
    ASSERT_TRUE(AppendJournalState(j, states[2]));
    ASSERT_TRUE(ReadJournal(j.path, f));
    EXPECT_EQ(f.state, states[2]);
    DeleteJournal(j);
  }
}

// The work of a child process that dies at a chosen point of its writes or
// flushes: it creates a journal and appends states (enough for one rewrite
// of the journal), reporting each append made durable on the pipe.
void RunUntilCrash(const std::string& text, const std::vector<std::string>& states, int pipeFd, FileFault crash,
                   uint64_t at) {
  InjectFileFault(crash, at);
  JournalFile j;
  if (!CreateJournal(j, text)) _exit(2);
  for (size_t i = 0; i < states.size(); ++i) {
    if (!AppendJournalState(j, states[i])) _exit(3);
    const char done = static_cast<char>(i + 1);
    if (write(pipeFd, &done, 1) != 1) _exit(4);
  }
  _exit(0);
}

// A crash at any point of the journal's writing leaves a journal that reads
// back as a complete state: the last one made durable, or the one whose
// flush the crash cut (its bytes were all written), never a mix.
TEST_F(JournalFileTest, CrashAtAnyWriteOrFlushLeavesACompleteEarlierState) {
  // Six states of about 60 KB: the fifth append writes the journal anew.
  const std::vector<std::string> states = States(6, 60000);
  uint64_t total = 0;
  for (const std::string& s : states) total += s.size() + 28;
  total += 2 * (states.back().size() + 28) + 200;
  std::mt19937 rng(27);
  std::vector<std::pair<FileFault, uint64_t>> points;
  for (uint64_t b : {0ull, 1ull, 15ull, 16ull, 19ull, 20ull, 40ull, 60100ull}) points.push_back({FileFault::CrashWrite, b});
  for (int i = 0; i < 120; ++i) points.push_back({FileFault::CrashWrite, rng() % total});
  for (uint64_t s = 0; s < 12; ++s) points.push_back({FileFault::CrashSync, s});

  int crashes = 0;
  for (const auto& [fault, at] : points) {
    SCOPED_TRACE((fault == FileFault::CrashWrite ? "crash after byte " : "crash at flush ") + std::to_string(at));
    std::filesystem::remove_all(dir + "/state");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      RunUntilCrash(Text(), states, fds[1], fault, at);
    }
    close(fds[1]);
    int durable = 0;
    char c;
    while (read(fds[0], &c, 1) == 1) durable = c;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == CrashExitCode || code == 0) << "exit " << code;
    if (code == CrashExitCode) ++crashes;

    const std::vector<FoundJournal> found = JournalsFor(Text());
    if (durable == 0 && found.empty()) continue;  // died before its first state was whole
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].ownerRunning);
    const int got = IndexOf(states, found[0].state);
    EXPECT_TRUE(got == durable || got == durable + 1) << "read state " << got << ", durable " << durable;
  }
  EXPECT_GT(crashes, 100);  // the points did reach into the work
}

TEST_F(JournalFileTest, OwnerRunningIsToldFromOneThatDied) {
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    JournalFile j;
    if (!CreateJournal(j, Text()) || !AppendJournalState(j, "work")) _exit(2);
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(3);
    if (read(go[0], &c, 1) != 1) _exit(4);
    _exit(0);  // dies without deleting its journal
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  std::vector<FoundJournal> found = JournalsFor(Text());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].ownerRunning);
  EXPECT_EQ(found[0].pid, child);
  EXPECT_EQ(found[0].state, "work");
  // Only a journal whose owner is gone may be removed.
  RemoveFoundJournal(found[0]);
  EXPECT_TRUE(Exists(found[0].path));
  ASSERT_EQ(write(go[1], &c, 1), 1);
  int status;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  found = JournalsFor(Text());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].ownerRunning);
  // Another text's journals are not its.
  EXPECT_TRUE(JournalsFor(dir + "/other.txt").empty());
  RemoveFoundJournal(found[0]);
  EXPECT_FALSE(Exists(found[0].path));
  for (int fd : {go[0], go[1], ready[0], ready[1]}) close(fd);
}

TEST_F(JournalFileTest, DirectoryFromTheEnvironment) {
  EXPECT_EQ(JournalDirectory(), dir + "/state/rix24");
  // Without XDG_STATE_HOME: under HOME.
  unsetenv("XDG_STATE_HOME");
  const char* oldHome = getenv("HOME");
  const std::string home = oldHome ? oldHome : "";
  setenv("HOME", (dir + "/home").c_str(), 1);
  EXPECT_EQ(JournalDirectory(), dir + "/home/.local/state/rix24");
  EXPECT_EQ(ModeOf(dir + "/home/.local/state"), 0700u);
  // A directory that cannot be made gives none, and says which.
  setenv("XDG_STATE_HOME", (dir + "/plain-file").c_str(), 1);
  Put(dir + "/plain-file", "x");
  std::string why;
  EXPECT_EQ(JournalDirectory(&why), "");
  EXPECT_EQ(why, dir + "/plain-file/rix24");
  JournalFile j;
  EXPECT_FALSE(CreateJournal(j, Text()));
  // One that others may write is not taken.
  setenv("XDG_STATE_HOME", (dir + "/open").c_str(), 1);
  mkdir((dir + "/open").c_str(), 0700);
  mkdir((dir + "/open/rix24").c_str(), 0777);
  chmod((dir + "/open/rix24").c_str(), 0777);
  EXPECT_EQ(JournalDirectory(), "");
  if (oldHome) setenv("HOME", home.c_str(), 1);
}

}  // namespace
