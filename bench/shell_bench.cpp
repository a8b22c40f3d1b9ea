// F10's cost: the time from Enter at "Cmd:(F10) " with the command %true to
// "Press any key to continue...", with swapping on and off, beside starting
// `sh -c true` alone; and the editor's resident memory while the child runs
// with swapping on, beside its resident memory before F10.
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "common/child.h"
#include "common/heap.h"
#include "config/settings.h"
#include "editor/shell/dos_command.h"
#include "editor/shell/swap.h"

namespace {
constexpr int Runs = 200;
Clock::time_point pauseShown;

// The pause waits for a key the script does not have: that moment is the end.
bool AtPause() {
  pauseShown = Clock::now();
  HeadlessKeys({' '});
  return true;
}

double CommandMs(bool swapping, const std::string& command) {
  Settings.SwapFile = swapping;
  HeadlessOnDry(AtPause);
  HeadlessType(command);
  // The Enter is the last key the prompt reads: the time starts there.
  HeadlessKeys({Key::Enter});
  Clock::time_point start = Clock::now();
  DosCommand();
  return std::chrono::duration<double, std::milli>(pauseShown - start).count();
}

long ResidentKb(const std::string& statusFile) {
  std::ifstream in(statusFile);
  std::string key;
  long kb = -1;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> kb;
      break;
    }
    std::string rest;
    std::getline(in, rest);
  }
  return kb;
}
}  // namespace

int main() {
  setenv("COMSPEC", "/bin/sh", 1);
  char dir[] = "/tmp/rixshellbenchXXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  FreshEditor();
  FillWithFoxes(4000);  // most of the heap: about 520 KB of line records
  std::printf("heap image: %u bytes (%u KB)\n", HeapImageBytes(), HeapImageBytes() / 1024);

  std::vector<double> alone, off, on;
  for (int i = 0; i < Runs; ++i) {
    Clock::time_point t = Clock::now();
    pid_t pid;
    if (StartChild("/bin/sh", {"sh", "-c", "true"}, -1, pid) == 0) WaitChild(pid);
    alone.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    off.push_back(CommandMs(false, "%true"));
    on.push_back(CommandMs(true, "%true"));
  }
  std::printf("sh -c true alone:              median %.3f ms\n", Median(alone));
  std::printf("F10 %%true, swapping off:       median %.3f ms\n", Median(off));
  std::printf("F10 %%true, swapping on (disk): median %.3f ms\n", Median(on));

  long before = ResidentKb("/proc/self/status");
  CommandMs(true, "%grep VmRSS /proc/$PPID/status > rss.txt");
  long during = ResidentKb("rss.txt");
  long after = ResidentKb("/proc/self/status");
  std::printf("resident before F10: %ld KB, while the child runs (swapping on): %ld KB, after: %ld KB\n", before,
              during, after);
  ResetSwapState();
  unlink("rss.txt");
  FreeText(Ed.Active);
  InitScreenStack();
  chdir("/");
  rmdir(dir);
  return 0;
}
