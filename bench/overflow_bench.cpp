// Figures of the overflow store on large texts: load to the first painted
// screen beside the time `cp` takes for the same file, and save beside `cp`
// followed by an fsync of the copy (a save flushes its new file to disk, as a
// safe save must), with the ratios; the cost of a page at the start and at the
// end of the text; the peak resident memory. Each time is the best of a few
// runs, each beside a run of cp, so that other work on the machine weighs on
// both alike.
// Makes its own texts (lines of 60..100 characters with CR LF) in a temporary
// directory: 10 MB and 100 MB, and 1 GB with the argument "1g". A second
// argument names the directory to work in (default: $TMPDIR or /tmp).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/keyboard.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/files/save.h"
#include "editor/screen/screen.h"

namespace {

void MakeText(const std::string& path, uint64_t bytes) {
  WriteNumberedText(path, bytes, 7, [](uint64_t) { return std::string(); });
}

// The time of `cp`, and with sync of the copy when toDisk (`sync FILE`
// fsyncs that file alone).
double CpSeconds(const std::string& from, const std::string& to, bool toDisk = false) {
  auto t0 = Clock::now();
  std::string cmd = "cp '" + from + "' '" + to + "'";
  if (toDisk) cmd += " && sync '" + to + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  double s = Seconds(t0);
  std::filesystem::remove(to);
  return s;
}

long PeakRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// Pages forward and back from where the window stands, `rounds` times each;
// the median milliseconds of one page.
// The window and the cursor where a page is asked for: the cursor on the
// last line but one in memory (forward), or on the first line (back).
void WindowAtEdge(bool forward) {
  FileState& f = Ed.Active;
  if (forward) {
    LineRec* top = f.LastLine;
    for (int k = 0; k < 22 && top->prev; ++k) top = top->prev;
    f.TopLine = top;
    f.CurLine = f.LastLine->prev ? f.LastLine->prev : f.LastLine;
  } else {
    f.TopLine = f.CurLine = FirstLine(f.TopLine);
  }
}

double PageMs(int rounds) {
  std::vector<double> t;
  for (int i = 0; i < rounds; ++i) {
    WindowAtEdge(true);
    auto t0 = Clock::now();
    PageForward();
    t.push_back(Seconds(t0) * 1000);
    WindowAtEdge(false);
    t0 = Clock::now();
    PageBack();
    t.push_back(Seconds(t0) * 1000);
  }
  return Median(t);
}

// Each figure is the best of `rounds` runs, each run of the editor beside a
// run of cp, so that other work on the machine weighs on both alike.
void Run(const std::string& dir, uint64_t bytes, const char* label, int rounds) {
  const std::string src = dir + "/text.txt";
  MakeText(src, bytes);
  double cpLoad = 1e9, load = 1e9;
  for (int r = 0; r < rounds; ++r) {
    if (r > 0) DropText();
    cpLoad = std::min(cpLoad, CpSeconds(src, dir + "/copy.txt"));
    load = std::min(load, LoadSeconds("TEXT.TXT"));
  }
  FileState& f = Ed.Active;

  const double startPage = PageMs(5);
  // A window near the end of the text: a page forward there reaches the end.
  DiscardWindow();
  const int32_t n = 2000;
  ReadWindow(f.TotalLines - 3 * n, n);
  f.CurLine = f.TopLine;
  const double endPage = PageMs(5);

  double cpSave = 1e9, save = 1e9;
  bool saved = true;
  for (int r = 0; r < rounds; ++r) {
    cpSave = std::min(cpSave, CpSeconds(src, dir + "/copy.txt", true));
    const uint64_t before = std::filesystem::file_size(src);
    HeadlessKeys({Key::Enter});
    auto t0 = Clock::now();
    const SaveOutcome outcome = SaveFile(f.FileName, f.BackupName);
    save = std::min(save, Seconds(t0));
    saved = saved && outcome == SaveOutcome::Saved && std::filesystem::file_size(src) == before;
  }

  std::printf("%-6s lines %9d  load to first screen %7.3f s (cp %6.3f s, %4.2fx)  save %7.3f s (cp+fsync %6.3f s, "
              "%4.2fx)%s\n",
              label, f.TotalLines, load, cpLoad, load / cpLoad, save, cpSave, save / cpSave,
              saved ? "" : "  SAVE FAILED");
  std::printf("%-6s page at the start %7.3f ms, at the end %7.3f ms; peak RSS %ld KB\n", label, startPage, endPage,
              PeakRssKb());
  std::fflush(stdout);

  DropText();
  std::filesystem::remove(src);
  std::filesystem::remove(dir + "/text.bck");
}

}  // namespace

int main(int argc, char** argv) {
  bool big = argc > 1 && std::string(argv[1]) == "1g";
  const std::string dir = EnterBenchDir(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return 1;
  Run(dir, 10ull << 20, "10MB", 5);
  Run(dir, 100ull << 20, "100MB", 3);
  if (big) Run(dir, 1ull << 30, "1GB", 3);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
